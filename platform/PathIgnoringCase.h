#pragma once
// Finding files by a name whose letter case may differ from the stored one:
// names arrive upper-cased ("MY.INI", "TTYUSB0": the settings reader
// upper-cases the port and the -F name) while Linux file systems tell case apart.

#include <string>

// Base + Name, where every part of Name (split at '/') that does not exist in
// that case is replaced by an existing entry of the same name in another case.
// At every part the exact spelling wins, so of "ttyUSB0" and "TTYUSB0" each
// name finds its own; among several others the smallest name, so the choice
// does not depend on listing order. From the first part with no match on,
// Name is kept as given. Base is used unchanged; it should end in '/' or be
// empty (the current folder).
std::string ResolvePathIgnoringCase(const std::string& base, const std::string& name);
