/*
 * Writes the record of a script run to the log in the data folder. The record is first collected
 * in memory as UTF-8, then converted to Windows-1252 and written in a loop. A stop during
 * collection shortens the record but does not cancel the write.
 */
#include "script/script_run_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "numeric/data_folders.h"
#include "numeric/message_pump.h"
#include "numeric/text_encoding.h"
#include "platform/messages.h"
#include "platform/questions.h"
#include "platform/regular_file.h"

std::string ScriptLogPath() { return GetDataFolder() + "syntax.txt"; }

namespace {

void SayNotSaved()
{
    platform::MessageBox(nullptr, "File could not be saved. Sorry.", "syntax",
                         platform::MB_OK | platform::MB_ICONWARNING);
}

}  // namespace

void AppendScriptLog(const std::vector<std::string>& lines, int truncate)
{
    gStopRequested = 0;
    const std::string path = ScriptLogPath();
    const int fd = OpenOwnFile(path, O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND));
    if (fd < 0) {
        // A FIFO, device or folder at the log's name is left alone, and the
        // user learns that the log was not written; a log that cannot be
        // made at all goes unsaid.
        struct stat info;
        // lstat does not follow links, so a symbolic link at this name also brings the message.
        if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            SayNotSaved();
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char head[64];
    std::snprintf(head, sizeof head, "\r\n\r\nSyntaxStart: %02i:%02i:%02i\r\n\r\n", utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    std::string record = head;
    for (const std::string& line : lines) {
        PumpMessages();
        // The heading and the lines collected so far are still written.
        if (StopRequested())
            break;
        record += line;
        record += "\r\n";
    }
    const std::string bytes = Utf8ToWindows1252(record, UnmappedCharacter::kQuestionMark);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so done moves on by what was accepted. An
        // interrupted call is repeated; after another failure, the part already written stays in
        // the log.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            SayNotSaved();
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}
