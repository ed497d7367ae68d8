#pragma once
// Whole-file reads and crash-safe whole-file replacement for small text files.

#include <optional>
#include <string>
#include <string_view>

enum class TReadResult { Read, Missing, Failed };

// Reads the whole regular file at Path into Contents. Missing: the file (or a
// folder on its path) does not exist. Failed: anything else, a folder included.
TReadResult ReadFileContents(const std::string& path, std::string& contents);

// Replaces the file at Path by Contents so that a crash, a kill or a full disk
// leaves either the old or the new file, never a torn one: writes a temporary
// file in the same folder, flushes it to disk, gives it the old file's
// permissions (and owner, where allowed), renames it over the old one and
// flushes the folder. A symbolic link is followed to the end of its chain
// (relative links from the link's own folder; a link to a missing file
// creates that file) and the target is replaced in the target's folder, so the
// links stay. Temporary files that earlier writers of the same target left
// when they were killed are removed first: only names of this writer's own
// pattern for that file (target name + ".tmp" + process id + "-" + number)
// that no writer at work holds. A file this process may not write (read-only
// by its permissions; for root, one with no write bit at all) is not replaced,
// though its folder would allow it. Returns false, with the old file untouched
// and no temporary file of this call left, when any step fails, the file is
// read-only or the link chain loops. Permissions, when given, are the new
// file's permission bits in place of the old file's (0600 for a file that
// holds a secret); they are set before the contents are written.
bool ReplaceFileAtomically(const std::string& path, std::string_view contents,
                           std::optional<unsigned> permissions = std::nullopt);
