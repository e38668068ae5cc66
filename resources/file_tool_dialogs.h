#pragma once
// Dialog templates of the two file tools without menu items: splitting a
// table file (50008) and merging files (50004). Registering twice is harmless.

namespace resources {

void RegisterSplitTableDialog();
void RegisterMergeFilesDialog();

}  // namespace resources
