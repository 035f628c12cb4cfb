/*
 * Carries calls from the translator's interface and the start-up code to one translations manager,
 * which exists only once Init has run. Before that, calls fall back to a neutral result, such as
 * the key itself, an empty list, S_OK without any work, or a failure. On the interface side,
 * incoming BSTRs are narrowed to ANSI keys, looked up, and answered with a newly allocated BSTR
 * that the caller must free. The free functions at the end drive start-up: a language is chosen
 * first, and the translators' tools then work on that state.
 */
#include <windows.h>
#include "TranslatorImpl.h"
#include "TranslationTools.h"
#include "WindowTranslation.h"

#include <sstream>

#include <pmutils/Time.h>
#include <pmutils/MessageBox.h>

namespace {

// A null BSTR counts as an empty string by COM convention, so it becomes an empty key. The counted
// length is used, not the first zero character.
std::string Ansi(BSTR text) { return text ? WideToAnsi(std::wstring(text, SysStringLen(text))) : std::string(); }

// Allocating by length gives even an empty text a non-null BSTR, so a null result can only mean
// that memory ran out.
HRESULT Out(BSTR* out, const std::wstring& text)
{
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

CTranslatorImpl::CTranslatorImpl() = default;
CTranslatorImpl::~CTranslatorImpl() = default;

HRESULT CTranslatorImpl::Create(CTranslatorImpl** translator)
{
    if (!translator)
        return E_POINTER;
    *translator = nullptr;
    // The factory fills a pointer to the wrapper type, so a local takes it and is converted to the
    // base class only on success; on failure the caller is left with null.
    comkit::Object<CTranslatorImpl>* object = nullptr;
    const HRESULT hr = comkit::Object<CTranslatorImpl>::Create(&object);
    if (SUCCEEDED(hr))
        *translator = object;
    return hr;
}

void CTranslatorImpl::Init(const std::string& settingsFolder, const std::string& languagesDir)
{
    // The old manager is destroyed before the new one is built, so two never exist at once.
    // Pointers obtained earlier from Manager() are invalid from here on.
    manager_.reset();
    manager_ = std::make_unique<CTranslationManager>(settingsFolder,
                                                     languagesDir.empty() ? GetLanguagesDir() : languagesDir);
    manager_->Init();
}

bool CTranslatorImpl::SetLanguage(const std::string& name, bool keepOrder, std::string& error)
{
    // Here a missing manager is an error with a message, not a silent no-op, so SetStartupLanguage
    // fails on both of its tries when Init has not run.
    if (!manager_) {
        error = "The translator is not initialised.";
        return false;
    }
    return manager_->SetLanguage(name, keepOrder, error);
}

void CTranslatorImpl::RegisterPluginTranslation(const std::string& language, const std::string& file)
{
    if (manager_)
        manager_->RegisterPluginTranslation(language, file);
}

std::vector<CLanguageInfo> CTranslatorImpl::GetLanguages()
{
    return manager_ ? manager_->GetLanguages() : std::vector<CLanguageInfo>();
}

CLanguageInfo CTranslatorImpl::GetCurrentLanguage()
{
    return manager_ ? manager_->GetCurrentLanguage() : CLanguageInfo();
}

void CTranslatorImpl::FlushTranslationCache()
{
    if (manager_)
        manager_->FlushTranslationCache();
}

void CTranslatorImpl::DumpTranslation()
{
    if (!manager_)
        return;
    // When the current translation has no path, English's file is dumped in its place.
    const std::string& path = manager_->GetCurrent().Path();
    DumpLanguageFile(path.empty() ? manager_->GetEnglish().Path() : path);
}

void CTranslatorImpl::CheckTranslations(std::ostream& report)
{
    if (manager_)
        CheckLanguageFiles(manager_->LanguagesDir(), report);
}

void CTranslatorImpl::UpdateTranslations()
{
    if (manager_)
        UpdateLanguageFiles(manager_->LanguagesDir());
}

void CTranslatorImpl::SetCheckMode(bool check)
{
    // The flag lives in the manager and is read by TranslateDialogWindow. A later Init makes a new
    // manager, so the mode must then be set again.
    if (manager_)
        manager_->reportFlag = check;
}

// ------------------------------------------------------------- ITranslator

STDMETHODIMP CTranslatorImpl::TranslateCommand(BSTR text, BSTR* translated)
{
    if (!translated)
        return E_POINTER;
    *translated = nullptr;
    const std::string key = Ansi(text);
    // Without a manager the caller gets its own text back and not a failure.
    return Out(translated, manager_ ? manager_->TranslateCommand(key) : AnsiToWide(key));
}

STDMETHODIMP CTranslatorImpl::TranslateMenu(wireHMENU menu)
{
    if (manager_)
        TranslateMenuItems(*manager_, reinterpret_cast<HMENU>(menu));
    return S_OK;
}

STDMETHODIMP CTranslatorImpl::TranslateDialog(INT hwndDialog, BSTR dialogName)
{
    // Widening through INT_PTR restores a full handle on 64-bit Windows, where window handles
    // carry only 32 significant bits. A handle that is no longer a window is skipped, still with
    // S_OK.
    HWND dialog = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndDialog));
    if (manager_ && IsWindow(dialog))
        TranslateDialogWindow(*manager_, dialog, Ansi(dialogName));
    return S_OK;
}

STDMETHODIMP CTranslatorImpl::TranslateControl(BSTR dialogName, BSTR controlId, BSTR* text)
{
    if (!text)
        return E_POINTER;
    std::wstring found;
    // The lookup fills a local first; a missing manager counts as a text not found.
    if (!manager_ || !TranslateSymbolicControl(*manager_, Ansi(dialogName), Ansi(controlId), found))
        return E_FAIL;  // the out-parameter stays as it was
    return Out(text, found);
}

STDMETHODIMP CTranslatorImpl::GetDialogCaption(BSTR dialogName, BSTR* caption)
{
    if (!caption)
        return E_POINTER;
    *caption = nullptr;
    return Out(caption, manager_ ? DialogCaption(*manager_, Ansi(dialogName)) : std::wstring(L"ERROR"));
}

STDMETHODIMP CTranslatorImpl::Date2string(SYSTEMTIME* time, BSTR format, INT flags, BSTR* text)
{
    if (!text || !time)
        return E_POINTER;
    *text = nullptr;
    // The words for today, yesterday and tomorrow are plain texts: whatever a
    // language file puts into them is never read as a format.
    const std::string today = manager_ ? WideToAnsi(manager_->Msg("96")) : std::string();
    const std::string yesterday = manager_ ? WideToAnsi(manager_->Msg("97")) : std::string();
    const std::string tomorrow = manager_ ? WideToAnsi(manager_->Msg("98")) : std::string();
    const std::string picture = Ansi(format);
    // The flags matter only without a format: given "dd.MM" and flags 2, the call passes 0 and the
    // picture alone decides.
    const std::string result = picture.empty()
                                   ? date2humanstring(*time, flags, nullptr, today, yesterday, tomorrow)
                                   : date2humanstring(*time, 0, picture.c_str(), today, yesterday, tomorrow);
    return Out(text, AnsiToWide(result));
}

STDMETHODIMP CTranslatorImpl::Msg(BSTR id, BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    const std::string key = Ansi(id);
    return Out(text, manager_ ? manager_->Msg(key) : AnsiToWide(key));
}

STDMETHODIMP CTranslatorImpl::TranslateDialog2(IDialogTranslator* dialog, BSTR dialogName)
{
    if (!dialog)
        return E_POINTER;
    if (!manager_)
        return S_OK;
    const std::string name = Ansi(dialogName);
    // Each BSTR passed to the dialog stays owned here and is freed right after the call, so an
    // implementation must copy what it wants to keep.
    BSTR caption = nullptr;
    Out(&caption, DialogCaption(*manager_, name));
    dialog->SetCaption(caption);
    SysFreeString(caption);
    // The list follows English's ids, so a control named only in the current language's record is
    // not sent.
    for (const auto& control : SymbolicControlTexts(*manager_, name)) {
        BSTR id = nullptr;
        BSTR value = nullptr;
        Out(&id, AnsiToWide(control.first));
        Out(&value, control.second);
        dialog->SetControl(id, value);
        SysFreeString(id);
        SysFreeString(value);
    }
    return S_OK;
}

// ---------------------------------------------------------------- helpers

ITranslator* QueryTranslator(IUnknown* object)
{
    // The HRESULT needs no check, since a failed QueryInterface leaves the pointer null.
    ITranslator* translator = nullptr;
    if (object)
        object->QueryInterface(__uuidof(ITranslator), reinterpret_cast<void**>(&translator));
    return translator;
}

bool SetStartupLanguage(CTranslatorImpl& translator, std::string& language, bool keepOrder)
{
    std::string error;
    if (translator.SetLanguage(language, keepOrder, error))
        return true;
    ShowMessageBox(nullptr, "Cannot load language.\n" + error, "Pelmora", MB_ICONERROR);
    // The caller's string is changed before the second try, so it names the language last
    // attempted: "german" fails, the box appears, and "english" is both tried and handed back. The
    // reason for a second failure is not shown.
    language = "english";
    error.clear();
    return translator.SetLanguage(language, keepOrder, error);
}

void RunTranslationSwitches(CTranslatorImpl& translator, bool dump, bool check, bool update)
{
    // The switches are independent, so one start may run all three.
    if (dump)
        translator.DumpTranslation();
    if (check) {
        std::ostringstream report;
        translator.CheckTranslations(report);
        if (!report.str().empty())
            ShowMessageBox(nullptr, report.str(), "Pelmora", MB_ICONINFORMATION);
    }
    if (update)
        translator.UpdateTranslations();
}
