// The system clipboard: what the desktop offers in place of a phone's share sheet. Without a
// window (headless) the text is kept in the process, so tests can read what was copied.
#pragma once
#include <string>

namespace sk::device {

// False when the system clipboard refused the text (it is still kept here).
bool copyToClipboard(const std::string& text);
// The text last copied by this process.
const std::string& copiedText();

}  // namespace sk::device
