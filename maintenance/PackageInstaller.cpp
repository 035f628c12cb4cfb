/*
 * Installs a zip package: its files are extracted to a temporary folder, a plug-in descriptor and
 * an install script are looked for there, and the script is run. InstallPackage drives these steps
 * and turns exceptions from the run into result codes. CInstallContext holds the variables and
 * macros of one run; its Run checks requirements first, so an unmet one stops the script before
 * files are copied, then handles the file groups in order, then the closing actions. Each command
 * is expanded by ExpandCommand and ends in a callback macro or an external program.
 */
#include "PackageInstaller.h"
#include "ZipReader.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <pmutils/ScriptEngine.h>
#include <pmutils/Texts.h>
#include "MsgFormatter.h"

// A macro rather than a function, so that __LINE__ gives the line of the log call itself.
#define INSTLOG (CLog::get() << logentry << CSignature("packageInstaller", __LINE__))

namespace installer {

namespace {
DWORD g_programTimeLimit = 5 * 60 * 1000;

// Decides where a variable name in a script ends. "$CONFIG\skins" yields CONFIG because the
// backslash is no name character, while "$CONFIG_old" is looked up as CONFIG_old.
bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Looks for a value named after the build under the policy key of the version, for example "4322"
// under "v1.1". A missing key, a missing value and an empty value all count as not installed.
bool DotNetInstalled(const char* version, const char* build)
{
    HKEY key = OpenRegistry(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Microsoft\\.NETFramework\\policy\\") + version);
    if (!key)
        return false;
    std::string value;
    const bool found = ReadFromReg(key, build, value) && !value.empty();
    CloseRegistry(key);
    return found;
}

std::string AsIs(const std::string& value)
{
    return value;
}

// Doubles each percent sign so that the formatter pass in ExpandCommand turns it back into one. A
// value "50%1" goes in as "50%%1" and comes out as "50%1" instead of picking up the file name.
std::string PercentsKept(const std::string& value)
{
    return cpp::replaceAll(value, "%", "%%");
}

// Called before a folder is created or a file copied, so a refused path leaves nothing behind on
// disk. A path of exactly 1023 characters passes, one of 1024 throws.
void RefuseLongPath(const std::string& path)
{
    if (path.size() > kMaxPath) {
        INSTLOG << "Path refused, longer than " << int(kMaxPath) << " characters: " << path << std::endl;
        throw std::runtime_error("The path is too long: " + path);
    }
}

// With this sharing the output file can be opened for reading and marked for deletion while
// another process still holds a handle to it.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Deletes the (closed) output file of a program. A console helper of the
// system may hold the program's inherited handles a moment longer.
void RemoveOutputFile(const std::string& path)
{
    // Tries up to 100 times with 50 ms between, so about 5 seconds. Success is judged by the file
    // being gone, not by DeleteFileA's result, because a deletion stays pending while another
    // handle is open. Giving up is only logged: a leftover file doesn't fail the installation.
    for (int i = 0; i < 100; ++i) {
        DeleteFileA(path.c_str());
        if (!fileExists(path))
            return;
        Sleep(50);
    }
    INSTLOG << "Cannot delete the output file " << path << ": " << GetLastErrorMsg() << std::endl;
}

// The temporary folder of one installation, removed however the run ends.
class CTempFolder {
public:
    // On any failure m_path stays empty. InstallPackage tests for that through Path(), and the
    // destructor then has nothing to remove.
    CTempFolder()
    {
        const std::string name = getTempFileName(std::string(), "pmp");
        if (name.empty())
            return;
        // CreateDirectoryA fails while a file has that name, so such a file has to go first.
        DeleteFileA(name.c_str());
        if (CreateDirectoryA(name.c_str(), nullptr))
            m_path = name;
    }
    ~CTempFolder()
    {
        if (!m_path.empty())
            removeDirectory(m_path);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

DWORD ProgramTimeLimit()
{
    return g_programTimeLimit;
}

// Applies to programs whose wait starts afterwards. INFINITE removes the limit; 0 stops a program
// that hasn't ended by the time the wait begins.
void SetProgramTimeLimit(DWORD milliseconds)
{
    g_programTimeLimit = milliseconds;
}

std::string PackageNameFromFile(const std::string& packagePath)
{
    std::string name = getFileTitle(packagePath);
    // The last bracket counts: "Weather[1].zip" gives "Weather", "a[b][2].zip" gives "a[b]".
    const size_t bracket = name.rfind('[');
    return bracket == std::string::npos ? name : name.substr(0, bracket);
}

// Each input character is looked at once, so a backslash added here isn't escaped again. "C:\new"
// becomes "C:\\new"; without that, the script engine would read "\n" as a line end.
std::string ScriptStringText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string FindInPackage(const std::string& folder, const std::string& pattern)
{
    const std::string base = pathAddBackslash(folder);
    if (pattern.find('*') == std::string::npos) {
        if (fileExists(base + pattern))
            return base + pattern;
    } else {
        const std::vector<std::string> files = glob(base + pattern);
        if (!files.empty())
            return files.front();
    }
    // A hit ends the search at once, so the whole tree below one sub-folder is searched before the
    // next sub-folder: "a\b\x.install" is found before "c\x.install" if "a" is listed first.
    for (const std::string& sub : globDirectories(base + "*.*")) {
        const std::string found = FindInPackage(sub, pattern);
        if (!found.empty())
            return found;
    }
    return std::string();
}

}  // namespace installer

using namespace installer;

// Fills the variables and the macro table. Both are looked up case-sensitively, so "$config" is
// unknown although CONFIG exists. The callback isn't owned and may be null; otherwise it must
// outlive this object.
CInstallContext::CInstallContext(const std::string& pluginName, CPackageInstallerCallback* callback,
                                 const std::string& packageName, const std::string& settingsFolder)
    : m_pluginName(pluginName), m_callback(callback)
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string windir = pathRemoveBackslash(windows);
    m_variables["PELMORA"] = pathRemoveBackslash(getInstallDir());
    m_variables["SKINS"] = settingsFolder + "\\skins";
    m_variables["PLUGINS"] = settingsFolder + "\\plugins";
    m_variables["CONFIG"] = settingsFolder;
    m_variables["PACKAGE"] = packageName;
    m_variables["WINDIR"] = windir;
    m_variables["NET10DIR"] = windir + "\\Microsoft.NET\\Framework\\v1.0.3705";
    m_variables["NET11DIR"] = windir + "\\Microsoft.NET\\Framework\\v1.1.4322";
    // Kept as the words true and false, so that a condition can use them unquoted as JScript
    // booleans: "$NET11" alone becomes the expression "true".
    m_variables["NET10"] = DotNetInstalled("v1.0", "3705") ? "true" : "false";
    m_variables["NET11"] = DotNetInstalled("v1.1", "4322") ? "true" : "false";
    m_macros["SETSKIN"] = &CInstallContext::SetSkinMacro;
    m_macros["ADDPANEL"] = &CInstallContext::AddPanelMacro;
    m_macros["FILEHANDLER"] = &CInstallContext::FileHandlerMacro;
}

// One pass from left to right. Only the inserted values go through quote, the text around them is
// copied as it is, and a value isn't scanned again, so a "$" inside it stays. With PLUGINS as
// "C:\p", "$PLUGINS\a$$b" expands to "C:\p\a$b" when quote is AsIs.
std::string CInstallContext::ExpandWith(const std::string& text, std::string (*quote)(const std::string&)) const
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            out += text[i++];
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == '$') {
            out += '$';
            ++i;
            continue;
        }
        // Takes the longest run of name characters. A "$" at the end or before a blank gives an
        // empty name, which the constructor doesn't define, so it throws like any unknown one.
        size_t end = i;
        while (end < text.size() && IsNameChar(text[end]))
            ++end;
        const std::string name = text.substr(i, end - i);
        auto found = m_variables.find(name);
        if (found == m_variables.end())
            throw std::runtime_error("unknown variable " + name + " in install script");
        out += quote(found->second);
        i = end;
    }
    return out;
}

std::string CInstallContext::Expand(const std::string& text) const
{
    return ExpandWith(text, &AsIs);
}

std::string CInstallContext::ExpandCondition(const std::string& text) const
{
    return ExpandWith(text, &ScriptStringText);
}

// The variables have to go first, with their percents doubled, because the formatter pass then
// consumes the single ones. Commands of the actions section come with an empty file, so "%1"
// becomes empty there.
std::string CInstallContext::ExpandCommand(const std::string& text, const std::string& file) const
{
    return pm::CMsgFormatter(ExpandWith(text, &PercentsKept)) << file;
}

// Stops at the first exception, which InstallPackage catches; files copied by then stay in place.
// A script must have a non-empty filegroups section, while requirements and actions may be
// missing.
void CInstallContext::Run(const IXmlElementPtr& script, const std::string& sourceFolder)
{
    if (IXmlElementPtr requirements = script->getXPathA("requirements")) {
        for (size_t i = 0; i < requirements->getChildCount(); ++i)
            CheckRequirement(requirements->getChild(i));
    }
    IXmlElementPtr groups = script->getXPathA("filegroups");
    if (!groups)
        throw std::runtime_error("missing filegroups section in install script");
    if (groups->getChildCount() == 0)
        throw std::runtime_error("empty filegroups section in install script");
    // A group's own actions run before the next group is copied, so a later group can rely on
    // their effects.
    for (size_t i = 0; i < groups->getChildCount(); ++i)
        ProcessFileGroup(groups->getChild(i), sourceFolder);
    if (IXmlElementPtr actions = script->getXPathA("actions")) {
        // The text is split at "|" before variables are expanded, so a "|" inside a variable's
        // value doesn't start a new command. A missing cmd attribute counts as empty text.
        for (size_t i = 0; i < actions->getChildCount(); ++i)
            for (const std::string& command : split(actions->getChild(i)->getAttrDefA("cmd", ""), '|'))
                ExecuteAction(command, std::string());
    }
}

// Evaluates one condition as a JScript expression, in a script engine of its own so that no state
// passes from one requirement to the next.
void CInstallContext::CheckRequirement(const IXmlElementPtr& requirement)
{
    const std::string condition = requirement->getAttrDefA("condition", "");
    const std::string expression = ExpandCondition(condition);
    CScriptEngine engine;
    std::string error;
    if (!engine.Init(error)) {
        INSTLOG << "Cannot initialize script engine: " << error << std::endl;
        throw std::runtime_error("Cannot initialize script engine: " + error);
    }
    engine.SetSilent(true);
    VARIANT result;
    // The result starts out empty, and an empty VARIANT converts to false. An expression that
    // leaves no value therefore counts as not met.
    VariantInit(&result);
    engine.CalcExpression("js", expression, "PackageInstaller:" + expression, &result);
    engine.Shutdown();
    bool holds = false;
    // Lets conditions return more than booleans: the number 3 converts to true, 0 to false. A
    // value that can't be converted, such as the text "abc", leaves holds at false.
    if (SUCCEEDED(VariantChangeType(&result, &result, 0, VT_BOOL)))
        holds = result.boolVal != VARIANT_FALSE;
    VariantClear(&result);
    INSTLOG << "Checking condition " << condition << " returned " << (holds ? "true" : "false") << std::endl;
    // The script's own text attribute becomes the exception's message and so reaches the caller of
    // InstallPackage as the error.
    if (!holds)
        throw std::runtime_error(requirement->getAttrDefA("text", ""));
}

// Copies all files of the group first and collects their actions on the way, then runs these. A
// program started for one file thus finds the others of its group already in place.
void CInstallContext::ProcessFileGroup(const IXmlElementPtr& group, const std::string& sourceFolder)
{
    const std::string destination = Expand(group->getAttrDefA("destination", ""));
    if (destination.empty())
        throw std::runtime_error("empty destination directory in install script");
    RefuseLongPath(destination);
    if (!createDirectories(destination))
        throw std::runtime_error("cannot create directory " + destination);
    // Both lists belong to one group. Clearing them lets a later group copy the same source file
    // to another destination and keeps earlier actions from running again.
    m_copied.clear();
    m_targetActions.clear();
    for (size_t i = 0; i < group->getChildCount(); ++i) {
        IXmlElementPtr child = group->getChild(i);
        // The file pattern is expanded here, but the action is passed on raw: its variables and
        // "%1" are filled in by ExecuteAction, once the target is known.
        const std::string pattern = Expand(child->getAttrDefA("name", ""));
        CopyFiles(destination, sourceFolder, pattern, child->getAttrDefA("action", ""));
    }
    // Runs over a copy, so that the loop stays valid whatever happens to the member while an
    // action runs.
    const auto targetActions = m_targetActions;
    for (const auto& pair : targetActions)
        for (const std::string& command : split(pair.second, '|'))
            ExecuteAction(command, pair.first);
}

// Copies the entries that match the pattern. A matching folder is created below the destination
// and filled by a recursive call with the same pattern, so with destination "C:\p" the contents of
// a folder "img" go to "C:\p\img". A pattern without matches copies nothing and isn't an error.
void CInstallContext::CopyFiles(const std::string& destination, const std::string& sourceFolder,
                                const std::string& pattern, const std::string& action)
{
    for (const std::string& entry : globEntries(pathAddBackslash(sourceFolder) + pattern)) {
        const std::string name = getFileName(entry);
        // Applies at every depth and in any letter case, so the script itself isn't installed by a
        // broad pattern such as "*.*".
        if (EqualNoCase(name, "install.xml"))
            continue;
        const std::string target = pathAddBackslash(destination) + name;
        RefuseLongPath(target);
        if (directoryExists(entry)) {
            if (!createDirectories(target))
                throw std::runtime_error("cannot create directory " + target);
            CopyFiles(target, entry, pattern, action);
            continue;
        }
        // Keyed by the source path: when a second pattern of the group matches the same file, it
        // isn't copied again, but that pattern's action is still recorded below. FALSE lets
        // CopyFileA replace an existing target.
        if (!m_copied.count(entry)) {
            if (!CopyFileA(entry.c_str(), target.c_str(), FALSE)) {
                // Read at once, before another call can change the last error. A sharing violation
                // gets its own exception type because InstallPackage reports it as result 2
                // instead of 1.
                const DWORD code = GetLastError();
                if (code == ERROR_SHARING_VIOLATION)
                    throw sharing_violation(entry);
                throw std::runtime_error("Cannot copy " + entry + " to " + target + "\n" + GetErrorMsg(code));
            }
            m_copied.insert(entry);
            INSTLOG << "File " << entry << " copied to " << target << std::endl;
        }
        if (!action.empty()) {
            // The same action for the same target is kept once, while different actions for one
            // target are all kept. A vector preserves the order in which they were found, which is
            // the order they run in.
            const auto pair = std::make_pair(target, action);
            bool known = false;
            for (const auto& p : m_targetActions)
                known = known || p == pair;
            if (!known)
                m_targetActions.push_back(pair);
        }
    }
}

// Without a callback the macros do nothing, and the script carries on as if they had succeeded.
void CInstallContext::SetSkinMacro(const std::string& argument)
{
    if (m_callback)
        m_callback->SetSkin(argument);
}

void CInstallContext::AddPanelMacro(const std::string& argument)
{
    if (m_callback)
        m_callback->AddPanel(m_pluginName, argument);
}

void CInstallContext::FileHandlerMacro(const std::string& argument)
{
    if (m_callback)
        m_callback->HandleFile(argument);
}

// The first word is compared with the macro names before expansion, so a variable can't supply a
// macro name. For "SETSKIN $PACKAGE" the macro receives only the package name; a first word that
// is no macro makes the whole command a program call.
void CInstallContext::ExecuteAction(const std::string& command, const std::string& file)
{
    const std::string name = getFirstToken(command);
    auto macro = m_macros.find(name);
    if (macro != m_macros.end()) {
        const std::string argument = ExpandCommand(removeFirstToken(command), file);
        INSTLOG << "Execution of macro " << name << " " << argument << std::endl;
        (this->*(macro->second))(argument);
        return;
    }
    const std::string commandLine = ExpandCommand(command, file);
    INSTLOG << "Execution of external exe " << commandLine << std::endl;
    ExecuteProgram(commandLine);
}

void CInstallContext::ExecuteProgram(const std::string& commandLineIn)
{
    // A first word that names an existing program is run as that program, so
    // that a path with blanks cannot start another one on the way.
    std::string application;
    std::string commandLine = commandLineIn;
    const std::string first = getFirstToken(commandLineIn);
    const std::string program = removeQuotationMark(first);
    // A first word such as "regsvr32" that isn't an existing path leaves application empty, and
    // CreateProcessA then finds the program from the command line.
    if (!program.empty() && fileExists(program)) {
        application = program;
        // Replaces only the first word and keeps the rest with its blanks: C:\t\a.exe /s becomes
        // "C:\t\a.exe" /s.
        const size_t at = commandLineIn.find(first);
        commandLine = "\"" + program + "\"" + commandLineIn.substr(at + first.size());
    }

    const std::string outputFile = getTempFileName();
    // TRUE makes the file handle inheritable; without it the program couldn't write to the handle
    // given as its standard output. As the output goes to a file, the program can't block on a
    // full pipe while this thread waits.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = outputFile.empty() ? INVALID_HANDLE_VALUE
                                       : CreateFileA(outputFile.c_str(), GENERIC_WRITE, kShareAll,
                                                     &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (output == INVALID_HANDLE_VALUE) {
        // Fetched before DeleteFileA, which could overwrite the last error.
        const std::string reason = GetLastErrorMsg();
        if (!outputFile.empty())
            DeleteFileA(outputFile.c_str());
        throw std::runtime_error("Cannot execute: " + commandLineIn + "\n" + reason);
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes a non-const pointer, so the command line is passed in a writable buffer
    // with its own terminating zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    if (!CreateProcessA(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        const std::string reason = GetLastErrorMsg();
        CloseHandle(output);
        RemoveOutputFile(outputFile);
        throw std::runtime_error("Cannot execute: " + commandLineIn + "\n" + reason);
    }
    // False after a timeout and also if the wait itself fails; both are treated as a program that
    // has to be stopped.
    const bool ended = WaitForSingleObject(process.hProcess, ProgramTimeLimit()) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(process.hProcess, 1);
        // TerminateProcess only starts the ending. The short wait lets the program's handles close
        // before its output is read and deleted.
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Has to be closed before RemoveOutputFile, since the file can't vanish while this handle is
    // open.
    CloseHandle(output);

    std::string text;
    std::vector<std::string> lines;
    if (readLines(outputFile, lines))
        for (const std::string& l : lines)
            text += l + "\n";
    RemoveOutputFile(outputFile);
    // Tested before the exit code: a stopped program ends with the code 1 given to
    // TerminateProcess and would otherwise be reported as having returned 1.
    if (!ended) {
        INSTLOG << "External exe stopped after " << unsigned(ProgramTimeLimit() / 1000) << " s: " << commandLineIn
                << std::endl;
        throw std::runtime_error(commandLineIn + " did not end in time and was stopped\n" + text);
    }
    if (exitCode != 0)
        throw std::runtime_error(commandLineIn + " returned " + std::to_string(exitCode) + "\n" + text);
    // After success, whatever the program printed is shown to the user; a silent program brings up
    // no message box.
    if (!text.empty())
        ShowMessageBox(nullptr, text, "Pelmora", MB_ICONINFORMATION);
}

// The plug-in name is set as soon as a descriptor is found, so it may be filled even when the
// result isn't 0. It stays empty for a package without a descriptor.
int InstallPackage(std::string& pluginName, CPackageInstallerCallback* callback, const std::string& packagePath,
                   const std::string& settingsFolder, std::string& error)
{
    pluginName.clear();
    error.clear();
    int result = 1;
    {
        // The inner block ends this object's life, so the folder is removed before the outcome is
        // logged and returned.
        CTempFolder temp;
        INSTLOG << "Installation of " << packagePath << " started!" << std::endl;
        if (temp.Path().empty()) {
            error = "Cannot create a temporary folder for the package\n" + GetLastErrorMsg();
        } else if (!zip::ExtractAll(packagePath, temp.Path(), error)) {
            result = 1;
        } else {
            const std::string plugin = FindInPackage(temp.Path(), "*.pmplugin");
            if (!plugin.empty())
                pluginName = getFileTitle(plugin);
            // A "*.install" script anywhere in the package wins over an "install.xml", even one
            // nearer the top. It also names the package: "Weather.install" gives "Weather",
            // whereas with "install.xml" the name comes from the package file.
            std::string script = FindInPackage(temp.Path(), "*.install");
            std::string packageName;
            if (!script.empty()) {
                packageName = getFileTitle(script);
            } else {
                script = FindInPackage(temp.Path(), "install.xml");
                packageName = PackageNameFromFile(packagePath);
            }
            CXMLFile document;
            int status = 0;
            if (script.empty()) {
                error = "Package doesn't include *.install";
            } else if (!document.Load(script, status, error) || !document.getRoot()) {
                // Keeps the loader's own text if there is one; a document without a root element
                // may come with none.
                if (error.empty())
                    error = "Cannot load " + script;
            } else {
                // The handler for sharing_violation has to stand first: the class derives from
                // std::exception, so the general handler would catch it and give 1 instead of 2.
                try {
                    CInstallContext context(pluginName, callback, packageName, settingsFolder);
                    // File patterns are relative to the folder of the script, not to the top of
                    // the package, so a script in a sub-folder finds the files beside it.
                    context.Run(document.getRoot(), pathRemoveBackslash(removeFileName(script)));
                    result = 0;
                } catch (const sharing_violation& e) {
                    result = 2;
                    error = e.what();
                } catch (const std::exception& e) {
                    result = 1;
                    error = e.what();
                }
            }
        }
    }
    if (result != 0)
        INSTLOG << "Installation failed. " << error << std::endl;
    else
        INSTLOG << "Installation succeeded." << std::endl;
    return result;
}
