// Simple MAPI: MAPISendMail of the system's mapi32.dll, loaded when first needed.
#include <pmutils/SendMail.h>
#include <mapi.h>
#include <cstdio>
#include <cstring>

namespace {

// System messages end with a line break, which is cut off so that the number can follow on the
// same line.
std::string LastErrorText(DWORD code)
{
    char* buf = nullptr;
    std::string text;
    if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr) && buf) {
        text = buf;
        LocalFree(buf);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
    }
    char num[32];
    snprintf(num, sizeof num, "error %lu", static_cast<unsigned long>(code));
    return text.empty() ? num : text + " (" + num + ")";
}

// A code that is not in the table keeps the general sentence. The number is added in both cases,
// so a cancelled message ends in "(MAPI error 1)".
std::string MapiErrorText(ULONG code)
{
    static const struct { ULONG code; const char* text; } texts[] = {
        {MAPI_USER_ABORT, "The message was not sent: the mail program was closed or the user cancelled"},
        {MAPI_E_FAILURE, "The mail program reported a failure"},
        {MAPI_E_LOGIN_FAILURE, "Cannot log on to the mail program"},
        {MAPI_E_DISK_FULL, "The disk is full"},
        {MAPI_E_INSUFFICIENT_MEMORY, "Not enough memory to send the message"},
        {MAPI_E_ACCESS_DENIED, "Access denied by the mail program"},
        {MAPI_E_TOO_MANY_SESSIONS, "Too many mail sessions are open"},
        {MAPI_E_TOO_MANY_FILES, "Too many attachments"},
        {MAPI_E_TOO_MANY_RECIPIENTS, "Too many recipients"},
        {MAPI_E_ATTACHMENT_NOT_FOUND, "An attachment was not found"},
        {MAPI_E_ATTACHMENT_OPEN_FAILURE, "An attachment cannot be opened"},
        {MAPI_E_ATTACHMENT_WRITE_FAILURE, "An attachment cannot be written"},
        {MAPI_E_UNKNOWN_RECIPIENT, "The recipient is unknown"},
        {MAPI_E_BAD_RECIPTYPE, "The recipient type is wrong"},
        {MAPI_E_TEXT_TOO_LARGE, "The message text is too large"},
        {MAPI_E_AMBIGUOUS_RECIPIENT, "The recipient is ambiguous"},
        {MAPI_E_INVALID_RECIPS, "The recipient is not valid"},
        {MAPI_E_NOT_SUPPORTED, "The mail program does not support sending this message"},
    };
    std::string text = "The mail program could not send the message";
    for (const auto& t : texts)
        if (t.code == code)
            text = t.text;
    return text + " (MAPI error " + std::to_string(code) + ")";
}

// Simple MAPI is there when the system says so: the value "MAPI" of the messaging
// subsystem's key is "1".
bool SimpleMapiInstalled()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows Messaging Subsystem", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    char value[16] = "";
    // One byte is held back and the array starts as zeros, so the text is terminated even if it
    // was stored without a zero. A value too long for the buffer makes the query fail and counts
    // as not installed.
    DWORD size = sizeof value - 1, type = 0;
    LONG rc = RegQueryValueExA(key, "MAPI", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_SZ && strcmp(value, "1") == 0;
}

// The system's mapi32.dll (from the system folder only), kept loaded once found:
// mail programs may leave threads of theirs behind in it.
LPMAPISENDMAIL LoadSendMail(std::string& error)
{
    // Only success is remembered: after a failed load the next call tries again.
    static HMODULE module = nullptr;
    if (!module) {
        char dir[MAX_PATH] = "";
        UINT n = GetSystemDirectoryA(dir, MAX_PATH);
        // A result of MAX_PATH or more is the size needed, which means the path did not fit and
        // dir cannot be used.
        if (n == 0 || n >= MAX_PATH) {
            error = "No mail program is available: " + LastErrorText(GetLastError());
            return nullptr;
        }
        std::string path = std::string(dir) + "\\mapi32.dll";
        module = LoadLibraryA(path.c_str());
        if (!module) {
            error = "No mail program is available: " + path + " cannot be loaded. " + LastErrorText(GetLastError());
            return nullptr;
        }
    }
    auto send = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(module, "MAPISendMail")));
    if (!send)
        error = "No mail program is available: mapi32.dll has no MAPISendMail";
    return send;
}

// Both kinds of slash count: "C:\docs/a.txt" gives "a.txt", and a name without any slash is
// returned whole.
std::string FileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace simplemapi {

// Checks first, then builds the MAPI structures from local copies and waits for the mail program.
// True means that MAPI reported success; otherwise error holds a text fit for the user, including
// when the user cancels.
bool SendMail(HWND owner, const std::string& recipientName, const std::string& recipientAddress,
              const std::string& subject, const std::string& body, const std::vector<std::string>& attachments,
              std::string& error)
{
    error.clear();
    // Done before MAPI is loaded, so a missing file is named exactly. A folder is refused like a
    // missing file.
    for (const std::string& a : attachments) {
        DWORD attr = GetFileAttributesA(a.c_str());
        if (attr == INVALID_FILE_ATTRIBUTES || (attr & FILE_ATTRIBUTE_DIRECTORY)) {
            error = "The attachment " + a + " does not exist";
            return false;
        }
    }
    if (!SimpleMapiInstalled()) {
        error = "No mail program is installed (Simple MAPI is not available)";
        return false;
    }
    LPMAPISENDMAIL send = LoadSendMail(error);
    if (!send)
        return false;

    // Strings handed to MAPI as LPSTR: kept in writable copies.
    std::string address = recipientAddress;
    if (address.compare(0, 7, "mailto:") == 0)
        address = address.substr(7);
    // MAPI addresses have the form type:address. "mailto:someone" has lost its prefix above and
    // becomes "SMTP:someone"; an address that still contains a colon is taken to have its type
    // already.
    if (!address.empty() && address.find(':') == std::string::npos)
        address = "SMTP:" + address;
    // The recipient needs some name to show, so the address serves when none is given.
    std::string name = recipientName.empty() ? recipientAddress : recipientName;
    std::string subj = subject, text = body;
    // Both lists are complete before the loop below takes pointers into them. Adding to them later
    // could move the strings and leave those pointers dangling; they must also live until send
    // returns.
    std::vector<std::string> paths(attachments), names;
    for (const std::string& a : attachments)
        names.push_back(FileNameOf(a));

    MapiRecipDesc recip = {};
    recip.ulRecipClass = MAPI_TO;
    // For an empty string this points to its terminating zero, so MAPI gets an empty text and not
    // a null pointer.
    recip.lpszName = &name[0];
    recip.lpszAddress = &address[0];
    std::vector<MapiFileDesc> files(attachments.size());
    for (size_t i = 0; i < files.size(); ++i) {
        files[i] = MapiFileDesc();
        // This value means that the attachment has no set place in the text.
        files[i].nPosition = ULONG(-1);
        files[i].lpszPathName = &paths[i][0];
        files[i].lpszFileName = &names[i][0];
    }
    MapiMessage msg = {};
    msg.lpszSubject = &subj[0];
    msg.lpszNoteText = &text[0];
    // With neither address nor name the message goes out without a recipient entry, and the user
    // picks one in the dialog.
    const bool haveRecipient = !address.empty() || !recipientName.empty();
    msg.nRecipCount = haveRecipient ? 1 : 0;
    msg.lpRecips = haveRecipient ? &recip : nullptr;
    msg.nFileCount = ULONG(files.size());
    msg.lpFiles = files.empty() ? nullptr : files.data();

    // Session 0 with MAPI_LOGON_UI lets MAPI log on by itself, asking the user if needed.
    // MAPI_DIALOG shows the message for editing first, with owner as the parent window.
    ULONG rc = send(0, reinterpret_cast<ULONG_PTR>(owner), &msg, MAPI_DIALOG | MAPI_LOGON_UI, 0);
    if (rc == SUCCESS_SUCCESS)
        return true;
    error = MapiErrorText(rc);
    return false;
}

}  // namespace simplemapi
