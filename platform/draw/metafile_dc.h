#pragma once
// A device context that records an enhanced metafile (EMF). The screen is the
// reference device. With a file name the picture goes to that file when the
// context is closed; the bytes are always available after Close, for the
// clipboard.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/device_context.h"
#include "platform/safe_file_replacement.h"

namespace platform {

class MetafileDC : public DC {
public:
    // filePath empty: the picture is kept in memory only. description: the
    // picture's description text stored in the file. atLink: what the file's
    // write does with a link at its name.
    MetafileDC(const std::string& filePath, const std::string& description,
               LinkAtName atLink = LinkAtName::WriteThrough);
    ~MetafileDC() override;

    // False when the metafile could not be started (for example the folder
    // does not exist); drawing then does nothing.
    bool IsValid() const;

    // Ends the picture, writes the file (when one was named) and returns
    // whether that succeeded; a reason goes to error. Later calls do nothing.
    bool Close(std::string* error = nullptr);
    const std::vector<std::uint8_t>& Bytes() const;

    struct Impl;

private:
    Impl* impl_;  // owned by the draw target
    explicit MetafileDC(std::unique_ptr<Impl> impl);
};

}  // namespace platform
