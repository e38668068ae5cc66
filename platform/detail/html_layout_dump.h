#pragma once
// A text dump of how text documents lie on a page, block by block: place,
// size and lines of each block, its text, its block and character formats
// and its table cell. Two pages whose dumps are equal look the same; tests
// compare the HTML view with a page read whole this way.

#include <QSizeF>
#include <QString>

#include <utility>
#include <vector>

class QTextDocument;

namespace platform::detail {

// documents: each with the page height of its top.
QString LayoutDump(const std::vector<std::pair<const QTextDocument*, qreal>>& documents, QSizeF pageSize);

}  // namespace platform::detail
