// Active Scripting host: one engine per language, sharing the named items and
// one site that collects (and, unless silent, shows) the script errors.
#include <pmutils/ScriptEngine.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Texts.h>
#include <ole2.h>
#include <oleauto.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Turns a result code into text that always carries the number: a system message gives "message
// (0x80004005)", and a code the system has no message for gives "error 0x80004005".
std::string HResultText(HRESULT hr)
{
    char* buf = nullptr;
    std::string text;
    if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, DWORD(hr), 0, reinterpret_cast<char*>(&buf), 0, nullptr) && buf) {
        text = Trim(buf);
        // FormatMessageA allocated the buffer itself, so it has to be freed with LocalFree.
        LocalFree(buf);
    }
    char code[32];
    snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return text.empty() ? std::string("error ") + code : text + " (" + code + ")";
}

// The engine's program id for a language name; anything unknown is taken as a program id.
std::string ProgIdFor(const std::string& language)
{
    std::string l = language;
    // The character goes in as unsigned because tolower is undefined for negative values, which
    // letters outside ASCII would give.
    std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(tolower(c)); });
    if (l.empty() || l == "js" || l == "jscript" || l == "javascript" || l == "ecmascript")
        return "JScript";
    if (l == "vbs" || l == "vbscript")
        return "VBScript";
    // The caller's spelling is returned, not the lower-case copy, so a program id or a class id in
    // braces reaches CreateEngine unchanged.
    return language;
}

// Text of an EXCEPINFO (filled in first when the engine defers it).
std::string ExcepText(EXCEPINFO& ei, HRESULT fallback)
{
    // The engine may leave the fields empty until asked. The pointer is cleared after the call, so
    // a second pass over the same structure does not fill it again.
    if (ei.pfnDeferredFillIn) {
        ei.pfnDeferredFillIn(&ei);
        ei.pfnDeferredFillIn = nullptr;
    }
    std::string desc = Trim(w2std(ei.bstrDescription));
    std::string source = Trim(w2std(ei.bstrSource));
    if (desc.empty()) {
        // Without a description the code is chosen in the order scode, wCode, fallback. A wCode is
        // a plain 16-bit number and is first made a failure code: 1001 (0x3E9) becomes 0x800403E9.
        HRESULT code = ei.scode ? ei.scode : (ei.wCode ? MAKE_HRESULT(1, FACILITY_ITF, ei.wCode) : fallback);
        desc = HResultText(code);
    }
    return source.empty() ? desc : source + ": " + desc;
}

// Started, connected or disconnected: parsed text runs at once.
bool IsRunning(SCRIPTSTATE s)
{
    return s == SCRIPTSTATE_STARTED || s == SCRIPTSTATE_CONNECTED || s == SCRIPTSTATE_DISCONNECTED;
}

// Frees the three strings, which belong to whoever received the structure. Null strings are fine
// for SysFreeString, and the reset at the end makes a repeated call harmless.
void FreeExcep(EXCEPINFO& ei)
{
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    ei = EXCEPINFO();
}

}  // namespace

// Holds all state behind CScriptEngine: the engines, the objects they can see and the site they
// report to. The public methods find or create an engine through EngineFor and hand text to it
// through Parse. Errors from the site and from failed calls meet in ReportError.
class CScriptEngine::Impl {
public:
    // Owns one reference to obj and, if set, one to typeInfo. RegisterObject takes them and
    // Shutdown drops them; copying an Item does not count, so only the entry in the list may be
    // released.
    struct Item {
        std::wstring name;
        IUnknown* obj = nullptr;
        ITypeInfo* typeInfo = nullptr;
        DWORD flags = 0;
    };
    // Two interfaces of one engine object, each with its own reference. There is no destructor:
    // Shutdown releases them, or CreateEngine itself when the start fails.
    struct Engine {
        std::string progId;
        IActiveScript* script = nullptr;
        IActiveScriptParse32* parse = nullptr;
    };
    class Site;

    static const size_t kMaxErrors = 100;
    HWND window = nullptr;
    bool silent = false;
    bool showingError = false;
    // Set from Init until Shutdown; this pointer accounts for one of the site's references.
    Site* site = nullptr;
    std::vector<Engine> engines;  // the first one is the default (JScript)
    std::vector<Item> items;
    // Lets GetScript find the engine that holds an item's code. A later script for the same item
    // in another language replaces the entry.
    std::map<std::string, std::string> itemLanguage;  // item -> program id of its script
    std::vector<std::string> scriptNames;             // source context cookie - 1
    std::vector<std::string> errors;
    size_t reported = 0;  // errors reported so far (the list itself is capped)
    // The state last asked for, which CreateEngine also gives to an engine that is created later.
    SCRIPTSTATE state = SCRIPTSTATE_UNINITIALIZED;

    ~Impl() { Shutdown(); }

    // Both parts matter: Init creates the site before the first engine, and until that engine is
    // in the list the object does not count as initialized.
    bool Initialized() const { return site != nullptr && !engines.empty(); }

    void ReportError(const std::string& text)
    {
        // A script that fails on every event must not fill the memory: the latest
        // errors are kept.
        if (errors.size() >= kMaxErrors)
            errors.erase(errors.begin());
        errors.push_back(text);
        // Unlike the size of the list, this count keeps rising at the cap. After the 101st error
        // the list still holds 100 entries but the count is 101, so Parse and CallFunction can
        // tell that something was reported meanwhile.
        ++reported;
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ';');
        PMLOG << "Script error: " << line << std::endl;
        // One box at a time: events that fail again while it is open are only kept.
        if (!silent && !showingError) {
            showingError = true;
            ShowMessageBox(window, text, "Pelmora", MB_OK | MB_ICONERROR);
            showingError = false;
        }
    }

    // Returns the position plus one, so the first script gets cookie 1 and 0 never names a script.
    // Names stay until Shutdown, because a function can fail long after its script was parsed.
    DWORD AddScriptName(const std::string& name)
    {
        scriptNames.push_back(name);
        return DWORD(scriptNames.size());
    }

    std::string ScriptName(DWORD cookie) const
    {
        return cookie >= 1 && cookie <= scriptNames.size() ? scriptNames[cookie - 1] : std::string();
    }

    // The comparison is case-sensitive and a null name finds nothing. The result points into the
    // list and must not be kept across a change of it.
    const Item* FindItem(const wchar_t* name) const
    {
        for (const Item& it : items)
            if (name && it.name == name)
                return &it;
        return nullptr;
    }

    // Program ids are compared without regard to case, so another spelling of the same id does not
    // start a second engine.
    Engine* FindEngine(const std::string& progId)
    {
        for (Engine& e : engines)
            if (_stricmp(e.progId.c_str(), progId.c_str()) == 0)
                return &e;
        return nullptr;
    }

    HRESULT CreateEngine(const std::string& progId, Engine** out, std::string& error);
    HRESULT EngineFor(const std::string& language, Engine** out);
    HRESULT Parse(Engine& e, const std::string& item, const std::string& text, const std::string& name,
                  DWORD flags, VARIANT* result);
    void Shutdown();
    std::string FormatError(IActiveScriptError* err);
};

// The host side that the engines talk to. Reference counted by the engines; it
// forgets its owner when the owner shuts down.
class CScriptEngine::Impl::Site final : public IActiveScriptSite, public IActiveScriptSiteWindow {
public:
    explicit Site(Impl* owner) : m_owner(owner) {}
    // Engines may hold the site longer than the owner lives. After this call they get no items, a
    // null window, and their errors are dropped.
    void Detach() { m_owner = nullptr; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // Both base interfaces contain an IUnknown. COM wants the same pointer for each request
        // for IUnknown, so it is always taken from IActiveScriptSite.
        if (riid == IID_IUnknown || riid == __uuidof(IActiveScriptSite))
            *ppv = static_cast<IActiveScriptSite*>(this);
        else if (riid == __uuidof(IActiveScriptSiteWindow))
            *ppv = static_cast<IActiveScriptSiteWindow*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local variable, since m_refs is gone once the object has
        // deleted itself.
        LONG n = InterlockedDecrement(&m_refs);
        if (n == 0)
            delete this;
        return n;
    }

    // IActiveScriptSite
    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    // An engine calls this when it needs a registered object by name. Both outputs are cleared
    // before anything can fail, so the engine never sees a stale pointer in them.
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unk, ITypeInfo** ti) override
    {
        if (unk)
            *unk = nullptr;
        if (ti)
            *ti = nullptr;
        // Each output asked for in the mask needs a place to go; an output that is not asked for
        // may be null.
        if (((mask & SCRIPTINFO_IUNKNOWN) && !unk) || ((mask & SCRIPTINFO_ITYPEINFO) && !ti))
            return E_INVALIDARG;
        const Item* item = m_owner ? m_owner->FindItem(name) : nullptr;
        if (!item)
            return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            *unk = item->obj;
            // The engine receives a reference of its own and releases it independently of the one
            // in the list.
            item->obj->AddRef();
        }
        if (mask & SCRIPTINFO_ITYPEINFO) {
            *ti = TypeInfoOf(*item);
            // Without type information the object is still usable through IDispatch.
            if (!*ti && !(mask & SCRIPTINFO_IUNKNOWN))
                return TYPE_E_ELEMENTNOTFOUND;
        }
        return S_OK;
    }
    STDMETHODIMP GetDocVersionString(BSTR* version) override
    {
        if (version)
            *version = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    // S_OK tells the engine that the error has been dealt with. ReportError has raised the count
    // by then, which keeps Parse and CallFunction from reporting the same failure twice.
    STDMETHODIMP OnScriptError(IActiveScriptError* err) override
    {
        if (m_owner && err)
            m_owner->ReportError(m_owner->FormatError(err));
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

    // IActiveScriptSiteWindow
    STDMETHODIMP GetWindow(HWND* hwnd) override
    {
        if (!hwnd)
            return E_POINTER;
        *hwnd = m_owner ? m_owner->window : nullptr;
        return S_OK;
    }
    // Engines call this around modal windows of their own, so that the host window is disabled
    // meanwhile.
    STDMETHODIMP EnableModeless(BOOL enable) override
    {
        if (m_owner && m_owner->window)
            EnableWindow(m_owner->window, enable);
        return S_OK;
    }

private:
    // Tries the type information given at registration, then the object's class information, then
    // its IDispatch. Whichever answers, the result carries a reference for the caller; null means
    // that none had any.
    static ITypeInfo* TypeInfoOf(const Item& item)
    {
        ITypeInfo* ti = nullptr;
        if (item.typeInfo) {
            item.typeInfo->AddRef();
            return item.typeInfo;
        }
        IProvideClassInfo* pci = nullptr;
        if (SUCCEEDED(item.obj->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci))) && pci) {
            if (FAILED(pci->GetClassInfo(&ti)))
                ti = nullptr;
            pci->Release();
            if (ti)
                return ti;
        }
        IDispatch* disp = nullptr;
        if (SUCCEEDED(item.obj->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) && disp) {
            UINT count = 0;
            // A count of 0 means the object has no type information. After a failed call the
            // pointer is not relied on and is set back to null.
            if (FAILED(disp->GetTypeInfoCount(&count)) || count == 0 || FAILED(disp->GetTypeInfo(0, 0, &ti)))
                ti = nullptr;
            disp->Release();
        }
        return ti;
    }

    // Starts at 1 for the owner that creates the site; Impl::Shutdown gives that reference up.
    LONG m_refs = 1;
    Impl* m_owner;
};

// Builds the message line by line and leaves out what the engine cannot supply: the script name,
// the position or the source line.
std::string CScriptEngine::Impl::FormatError(IActiveScriptError* err)
{
    EXCEPINFO ei = {};
    std::string text;
    if (SUCCEEDED(err->GetExceptionInfo(&ei)))
        text = ExcepText(ei, E_FAIL);
    else
        text = "Script error";
    FreeExcep(ei);

    DWORD cookie = 0;
    ULONG line = 0;
    LONG ch = 0;
    bool havePos = SUCCEEDED(err->GetSourcePosition(&cookie, &line, &ch));
    std::string name = havePos ? ScriptName(cookie) : std::string();
    if (!name.empty())
        text += "\nScript: " + name;
    if (havePos) {
        char pos[64];
        snprintf(pos, sizeof pos, "\nLine: %lu, character: %ld", static_cast<unsigned long>(line) + 1, long(ch) + 1);
        text += pos;
    }
    BSTR src = nullptr;
    // The source text is often not available, for example for an error at run time; src then stays
    // null and freeing it does nothing.
    if (SUCCEEDED(err->GetSourceLineText(&src)) && src) {
        std::string s = Trim(w2std(src));
        if (!s.empty())
            text += "\nSource: " + s;
    }
    SysFreeString(src);
    return text;
}

// Starts an engine and brings it level with those already running. Each step runs only if the one
// before succeeded, so hr holds the first failure when the cleanup is reached. The error text is
// only returned; the caller decides whether to report it.
HRESULT CScriptEngine::Impl::CreateEngine(const std::string& progId, Engine** out, std::string& error)
{
    *out = nullptr;
    CLSID clsid;
    std::wstring wid = std2w(progId);
    HRESULT hr = CLSIDFromProgID(wid.c_str(), &clsid);
    // A language given as a class id in braces is not a program id, so it is tried as a class id
    // after the first lookup fails.
    if (FAILED(hr) && !wid.empty() && wid[0] == L'{')
        hr = CLSIDFromString(const_cast<wchar_t*>(wid.c_str()), &clsid);
    if (FAILED(hr)) {
        error = "Unknown script language " + progId + ": " + HResultText(hr);
        return hr;
    }
    Engine e;
    e.progId = progId;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                          reinterpret_cast<void**>(&e.script));
    if (SUCCEEDED(hr))
        hr = e.script->QueryInterface(__uuidof(IActiveScriptParse32), reinterpret_cast<void**>(&e.parse));
    if (SUCCEEDED(hr))
        hr = e.parse->InitNew();
    if (SUCCEEDED(hr))
        hr = e.script->SetScriptSite(site);
    // An engine created late has missed the earlier RegisterObject calls, so all items so far are
    // added now. This follows SetScriptSite because the engine may ask the site for them.
    for (size_t i = 0; SUCCEEDED(hr) && i < items.size(); ++i)
        hr = e.script->AddNamedItem(items[i].name.c_str(), items[i].flags);
    // If scripts are already running, the new engine has to run too, or its text would only wait.
    if (SUCCEEDED(hr) && IsRunning(state))
        hr = e.script->SetScriptState(state);
    if (FAILED(hr)) {
        error = "Cannot start the script engine " + progId + ": " + HResultText(hr);
        // Close makes the engine let go of the site and the items before its last references are
        // released.
        if (e.script)
            e.script->Close();
        if (e.parse)
            e.parse->Release();
        if (e.script)
            e.script->Release();
        return hr;
    }
    // The references pass to the entry in the list. The pointer returned is valid only until the
    // next engine is added, as the vector may move its contents.
    engines.push_back(e);
    *out = &engines.back();
    return S_OK;
}

// Engines are created on first use: the first "vbs" script starts VBScript and later ones find it
// in the list. A failed start is reported here, so callers just pass the code on.
HRESULT CScriptEngine::Impl::EngineFor(const std::string& language, Engine** out)
{
    *out = nullptr;
    if (!Initialized())
        return E_UNEXPECTED;
    std::string progId = ProgIdFor(language);
    if ((*out = FindEngine(progId)) != nullptr)
        return S_OK;
    std::string error;
    HRESULT hr = CreateEngine(progId, out, error);
    if (FAILED(hr))
        ReportError(error);
    return hr;
}

// Common path of AddScript, RunScript and CalcExpression. An empty item name becomes null, which
// means the global namespace, and the cookie leads FormatError back to the script's name.
HRESULT CScriptEngine::Impl::Parse(Engine& e, const std::string& item, const std::string& text,
                                   const std::string& name, DWORD flags, VARIANT* result)
{
    std::wstring code = std2w(text);
    std::wstring witem = std2w(item);
    EXCEPINFO ei = {};
    // Parsing may run the code and call OnScriptError before it returns. If the count has moved by
    // then, the failure is already in the list.
    size_t before = reported;
    DWORD cookie = AddScriptName(name);
    HRESULT hr = e.parse->ParseScriptText(code.c_str(), item.empty() ? nullptr : witem.c_str(), nullptr, nullptr,
                                          cookie, 0, flags, result, &ei);
    // Errors the engine did not hand to the site are reported here.
    if (FAILED(hr) && reported == before && hr != HRESULT(SCRIPT_E_REPORTED)) {
        std::string msg = hr == DISP_E_EXCEPTION ? ExcepText(ei, hr) : HResultText(hr);
        if (!name.empty())
            msg += "\nScript: " + name;
        ReportError(msg);
    }
    FreeExcep(ei);
    return hr;
}

// Engines go first, because closing them can still use the site and the items. Lists and pointers
// are emptied, so a second call does nothing. The errors are kept and can still be read
// afterwards.
void CScriptEngine::Impl::Shutdown()
{
    for (Engine& e : engines) {
        e.script->Close();
        e.parse->Release();
        e.script->Release();
    }
    engines.clear();
    for (Item& it : items) {
        it.obj->Release();
        if (it.typeInfo)
            it.typeInfo->Release();
    }
    items.clear();
    itemLanguage.clear();
    scriptNames.clear();
    if (site) {
        site->Detach();
        site->Release();
        site = nullptr;
    }
    state = SCRIPTSTATE_UNINITIALIZED;
}

CScriptEngine::CScriptEngine() : m_impl(new Impl) {}

CScriptEngine::~CScriptEngine()
{
    delete m_impl;
}

// Can be called again to start afresh: the old engines, items and errors go first, while the
// silent setting stays.
bool CScriptEngine::Init(std::string& error, HWND window)
{
    error.clear();
    m_impl->Shutdown();
    m_impl->errors.clear();
    m_impl->window = window;
    m_impl->site = new Impl::Site(m_impl);
    m_impl->state = SCRIPTSTATE_INITIALIZED;
    Impl::Engine* e = nullptr;
    // EngineFor cannot be used yet, since it refuses to work until a first engine exists. A
    // failure here comes back in error only, with no message box and no entry in the list.
    HRESULT hr = m_impl->CreateEngine("JScript", &e, error);
    if (FAILED(hr)) {
        m_impl->Shutdown();
        return false;
    }
    return true;
}

bool CScriptEngine::IsInitialized() const
{
    return m_impl->Initialized();
}

// Adds the object to the list and to every engine running now; CreateEngine adds it to later ones.
// The list takes its own references, so the caller keeps and releases its own.
HRESULT CScriptEngine::RegisterObject(const std::wstring& name, IUnknown* obj, DWORD flags, ITypeInfo* typeInfo)
{
    if (!m_impl->Initialized())
        return E_UNEXPECTED;
    if (!obj || name.empty())
        return E_INVALIDARG;
    if (m_impl->FindItem(name.c_str())) {
        // The engines keep one object per name; the first one stays.
        PMLOG << "Script item " << name << " is already registered" << std::endl;
        return E_INVALIDARG;
    }
    // The engines may ask for the object while it is being added.
    Impl::Item item;
    item.name = name;
    item.obj = obj;
    item.flags = flags;
    item.typeInfo = typeInfo;
    obj->AddRef();
    if (typeInfo)
        typeInfo->AddRef();
    m_impl->items.push_back(item);
    for (size_t i = 0; i < m_impl->engines.size(); ++i) {
        HRESULT hr = m_impl->engines[i].script->AddNamedItem(name.c_str(), flags);
        if (FAILED(hr)) {
            m_impl->ReportError("Cannot add the script item " + w2std(name.c_str()) + ": " + HResultText(hr));
            // If a later engine refuses the name, the item stays, because the engines before it
            // already know it and will ask the site for it.
            if (i == 0) {  // no engine took it: forget it
                m_impl->items.pop_back();
                obj->Release();
                if (typeInfo)
                    typeInfo->Release();
            }
            return hr;
        }
    }
    return S_OK;
}

HRESULT CScriptEngine::RegisterObject(const std::string& name, IUnknown* obj, DWORD flags, ITypeInfo* typeInfo)
{
    return RegisterObject(std2w(name), obj, flags, typeInfo);
}

// In an engine that is not yet started the text waits until the state is raised; in a running one
// it is executed during this call.
HRESULT CScriptEngine::AddScript(const std::string& item, const std::string& language, const std::string& text,
                                 const std::string& scriptName)
{
    Impl::Engine* e = nullptr;
    HRESULT hr = m_impl->EngineFor(language, &e);
    if (FAILED(hr))
        return hr;
    // Recorded before parsing, so that code which runs at once and leads back to GetScript already
    // finds the right engine.
    m_impl->itemLanguage[item] = e->progId;
    return m_impl->Parse(*e, item, text, scriptName, SCRIPTTEXT_ISVISIBLE, nullptr);
}

HRESULT CScriptEngine::RunScript(const std::string& item, const std::string& language, const std::string& text,
                                 const std::string& scriptName)
{
    Impl::Engine* e = nullptr;
    HRESULT hr = m_impl->EngineFor(language, &e);
    if (FAILED(hr))
        return hr;
    // Differs from AddScript in connecting all engines first, so the text runs during this call
    // and event handlers are live.
    if (m_impl->state != SCRIPTSTATE_CONNECTED) {
        hr = SetScriptState(SCRIPTSTATE_CONNECTED);
        if (FAILED(hr))
            return hr;
    }
    m_impl->itemLanguage[item] = e->progId;
    return m_impl->Parse(*e, item, text, scriptName, SCRIPTTEXT_ISVISIBLE, nullptr);
}

HRESULT CScriptEngine::CalcExpression(const std::string& language, const std::string& expression,
                                      const std::string& scriptName, VARIANT* result)
{
    if (!result)
        return E_POINTER;
    VariantInit(result);
    Impl::Engine* e = nullptr;
    HRESULT hr = m_impl->EngineFor(language, &e);
    if (FAILED(hr))
        return hr;
    // An expression needs a started engine to give a value. Only this engine is started; the
    // recorded state and the other engines stay as they are.
    if (!IsRunning(m_impl->state)) {
        hr = e->script->SetScriptState(SCRIPTSTATE_STARTED);
        if (FAILED(hr))
            return hr;
    }
    hr = m_impl->Parse(*e, std::string(), expression, scriptName, SCRIPTTEXT_ISEXPRESSION, result);
    // On failure the caller gets an empty result and has nothing to free.
    if (FAILED(hr))
        VariantClear(result);
    return hr;
}

HRESULT CScriptEngine::GetScript(const std::string& item, IDispatch** script)
{
    if (!script)
        return E_POINTER;
    *script = nullptr;
    if (!m_impl->Initialized())
        return E_UNEXPECTED;
    // Items without a recorded script are looked up in the first engine, JScript. After AddScript
    // for item "Page" with "vbs", the map holds "VBScript" for "Page" and that engine is asked
    // instead.
    Impl::Engine* e = &m_impl->engines.front();
    auto lang = m_impl->itemLanguage.find(item);
    if (lang != m_impl->itemLanguage.end() && m_impl->FindEngine(lang->second))
        e = m_impl->FindEngine(lang->second);
    std::wstring witem = std2w(item);
    HRESULT hr = e->script->GetScriptDispatch(item.empty() ? nullptr : witem.c_str(), script);
    if (FAILED(hr))
        *script = nullptr;
    return hr;
}

// Finds the function by name in the item's script and invokes it. The arguments stay the caller's:
// they are copied bit by bit and not cleared here. A result, if wanted, is the caller's to clear.
HRESULT CScriptEngine::CallFunction(const std::string& item, const std::string& function, const VARIANT* args,
                                    UINT argCount, VARIANT* result)
{
    if (result)
        VariantInit(result);
    if (argCount && !args)
        return E_POINTER;
    IDispatch* disp = nullptr;
    HRESULT hr = GetScript(item, &disp);
    // The engine can succeed and still return no dispatch object, which is turned into E_FAIL.
    if (FAILED(hr) || !disp) {
        if (m_impl->Initialized())
            m_impl->ReportError("Cannot call " + function + ": the script is not available (" + HResultText(hr) + ")");
        return FAILED(hr) ? hr : E_FAIL;
    }
    std::wstring wname = std2w(function);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wname.c_str())};
    DISPID id = DISPID_UNKNOWN;
    hr = disp->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        disp->Release();
        m_impl->ReportError("Unknown script function " + function);
        return DISP_E_UNKNOWNNAME;
    }
    // Positional arguments go to Invoke last one first.
    std::vector<VARIANT> reversed(args ? args : nullptr, args ? args + argCount : nullptr);
    // Arguments 1, 2, 3 are passed on as 3, 2, 1.
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS dp = {reversed.empty() ? nullptr : reversed.data(), nullptr, argCount, 0};
    EXCEPINFO ei = {};
    UINT argErr = 0;
    size_t before = m_impl->reported;
    VARIANT local;
    VariantInit(&local);
    // When the caller wants no result, a returned value goes to local, so that a string or object
    // in it is freed.
    hr = disp->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, result ? result : &local, &ei, &argErr);
    VariantClear(&local);
    disp->Release();
    if (FAILED(hr) && m_impl->reported == before && hr != HRESULT(SCRIPT_E_REPORTED)) {
        std::string msg = hr == DISP_E_EXCEPTION ? ExcepText(ei, hr) : HResultText(hr);
        m_impl->ReportError(msg + "\nFunction: " + function);
    }
    FreeExcep(ei);
    if (FAILED(hr) && result)
        VariantClear(result);
    return hr;
}

// All engines are asked even if one refuses, and the first failure is returned.
HRESULT CScriptEngine::SetScriptState(SCRIPTSTATE state)
{
    if (!m_impl->Initialized())
        return E_UNEXPECTED;
    HRESULT result = S_OK;
    for (Impl::Engine& e : m_impl->engines) {
        HRESULT hr = e.script->SetScriptState(state);
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    m_impl->state = state;
    return result;
}

SCRIPTSTATE CScriptEngine::GetScriptState() const
{
    if (!m_impl->Initialized())
        return SCRIPTSTATE_UNINITIALIZED;
    // The recorded state is the answer unless the first engine supplies its own.
    SCRIPTSTATE s = m_impl->state;
    m_impl->engines.front().script->GetScriptState(&s);
    return s;
}

void CScriptEngine::SetSilent(bool silent)
{
    m_impl->silent = silent;
}

bool CScriptEngine::IsSilent() const
{
    return m_impl->silent;
}

const std::vector<std::string>& CScriptEngine::GetErrors() const
{
    return m_impl->errors;
}

std::string CScriptEngine::GetLastErrorText() const
{
    return m_impl->errors.empty() ? std::string() : m_impl->errors.back();
}

void CScriptEngine::ClearErrors()
{
    m_impl->errors.clear();
}

void CScriptEngine::Shutdown()
{
    m_impl->Shutdown();
}
