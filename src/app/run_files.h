// The files the command line names: a script read whole, and the outputs (report, figures),
// written with every write and the close checked, so that a full disk is an error the run reports
// and never a silently short file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace app {

// Reads a whole input file that the player named. A folder, a device or a pipe (which may never
// end, as /dev/zero), a file larger than `maxBytes` and a read error are refused with `error`
// naming the file and why.
bool readInputFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text,
                   std::string& error);

// Writes `text` as the whole of `file`. On failure `error` names the file and the reason, and a
// regular file left part-written is removed.
bool writeOutputFile(const std::filesystem::path& file, std::string_view text, std::string& error);

}  // namespace app
