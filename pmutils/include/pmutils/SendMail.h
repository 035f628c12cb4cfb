#pragma once
// Mail through the user's mail program (Simple MAPI).
#include <windows.h>
#include <string>
#include <vector>
#include <pmutils/export.h>

namespace simplemapi {

// Opens a new message in the user's mail program, owned by owner, with one recipient
// (shown name and address; "SMTP:" is added when the address names no type), subject,
// body and attached files; the user reviews and sends it there. True when the mail
// program took the message; otherwise false with the reason in error (no mail program,
// a missing attachment, the user cancelled, or the mail program's error).
PMUTILS_API bool SendMail(HWND owner, const std::string& recipientName, const std::string& recipientAddress,
                          const std::string& subject, const std::string& body,
                          const std::vector<std::string>& attachments, std::string& error);

}  // namespace simplemapi
