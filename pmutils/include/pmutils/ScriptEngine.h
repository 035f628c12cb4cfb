#pragma once
// An Active Scripting host: JScript and VBScript (or any engine registered by
// program id) with named COM items, script text, function calls, expressions
// and collected error texts. Main thread (single-threaded apartment) only.
#include <windows.h>
#include <activscp.h>
#include <string>
#include <vector>
#include <pmutils/export.h>

class PMUTILS_API CScriptEngine {
public:
    CScriptEngine();
    ~CScriptEngine();  // shuts the engines down
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Prepares the host and starts the JScript engine. window (may be null) is the
    // owner of windows and message boxes that scripts open. False with the reason in
    // error when no engine can be started.
    bool Init(std::string& error, HWND window = nullptr);
    bool IsInitialized() const;

    // Makes obj visible to every script under name (SCRIPTITEM_* flags, e.g.
    // ISVISIBLE | ISSOURCE; GLOBALMEMBERS puts its members into the global namespace).
    // typeInfo (optional) is what the engines get when they ask for the item's type;
    // without it the object's IProvideClassInfo or IDispatch::GetTypeInfo is used.
    HRESULT RegisterObject(const std::wstring& name, IUnknown* obj, DWORD flags, ITypeInfo* typeInfo = nullptr);
    HRESULT RegisterObject(const std::string& name, IUnknown* obj, DWORD flags, ITypeInfo* typeInfo = nullptr);

    // Adds script text in language ("js", "jscript", "vbs", "vbscript" or an engine's
    // program id such as "JScript") under a registered item (empty: global). The text
    // runs when the engine is started or connected (SetScriptState); at once when it
    // already is. scriptName names the text in error messages.
    HRESULT AddScript(const std::string& item, const std::string& language, const std::string& text,
                      const std::string& scriptName);
    // Adds the text and runs it now (the engine is connected first).
    HRESULT RunScript(const std::string& item, const std::string& language, const std::string& text,
                      const std::string& scriptName);
    // Evaluates an expression; result receives its value (VariantClear it).
    HRESULT CalcExpression(const std::string& language, const std::string& expression,
                           const std::string& scriptName, VARIANT* result);

    // The dispatch of an item's script (empty item: the global one): its members are
    // the script's functions. A reference is added for the caller.
    HRESULT GetScript(const std::string& item, IDispatch** script);
    // Calls a script function by name. args are in the function's parameter order;
    // result (optional) receives the return value. DISP_E_UNKNOWNNAME for a name the
    // script does not define.
    HRESULT CallFunction(const std::string& item, const std::string& function, const VARIANT* args,
                         UINT argCount, VARIANT* result);

    // Moves every engine (and engines started later) to state, e.g. SCRIPTSTATE_CONNECTED.
    HRESULT SetScriptState(SCRIPTSTATE state);
    SCRIPTSTATE GetScriptState() const;

    // Silent mode: script errors are only collected; otherwise each is also shown in a
    // message box owned by the Init window (errors while that box is open are only
    // collected).
    void SetSilent(bool silent);
    bool IsSilent() const;
    // The texts of the errors so far (description, script name, line, character and
    // source line; the latest 100) and the latest one. Each error is also logged.
    const std::vector<std::string>& GetErrors() const;
    std::string GetLastErrorText() const;
    void ClearErrors();

    // Closes every engine and releases the items; Init may be called again.
    void Shutdown();

    class Impl;

private:
    Impl* m_impl;
};
