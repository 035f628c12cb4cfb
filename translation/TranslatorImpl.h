#pragma once
// The translator object of the process: ITranslator over one translations
// manager. Besides the interface it offers the start-up code and the options
// page the calls that choose a language, register plug-in translations, list
// the languages, write the translation cache and run the translators' tools.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>

#include "TranslationManager.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CTranslatorImpl : public comkit::Dispatch<ITranslator> {
public:
    COMKIT_BEGIN_MAP(CTranslatorImpl)
        COMKIT_INTERFACE(ITranslator)
        COMKIT_INTERFACE_AS(IDispatch, ITranslator)
    COMKIT_END_MAP()

    CTranslatorImpl();
    virtual ~CTranslatorImpl();

    // Makes the translator (one reference held by *translator).
    static HRESULT Create(CTranslatorImpl** translator);

    // A new translations manager over the settings folder (where
    // "translation.cache" lies): the cache is read and English loaded from
    // the installation's languages folder, or from languagesDir when given.
    void Init(const std::string& settingsFolder, const std::string& languagesDir = std::string());

    // Makes a language current: a name of the languages folder ("german") or
    // the absolute path of a language file. keepOrder is the "update" switch.
    // On failure the current language stays and error says why.
    bool SetLanguage(const std::string& name, bool keepOrder, std::string& error);
    // A plug-in descriptor that translates a language (empty file: ignored).
    void RegisterPluginTranslation(const std::string& language, const std::string& file);
    // The installed languages (read once), and the current one (name, author).
    std::vector<CLanguageInfo> GetLanguages();
    CLanguageInfo GetCurrentLanguage();
    // Writes "translation.cache" with the message ids asked for so far; once,
    // after the message loop is ready to start.
    void FlushTranslationCache();

    // The translators' tools: "dump", "check" (the report goes to the stream)
    // and "update".
    void DumpTranslation();
    void CheckTranslations(std::ostream& report);
    void UpdateTranslations();
    // The "check" switch: every dialog translated from now on reports the
    // controls it lacks and the texts it has too many.
    void SetCheckMode(bool check);

    // The manager, none before Init.
    CTranslationManager* Manager() { return manager_.get(); }

    // ITranslator
    STDMETHODIMP TranslateCommand(BSTR text, BSTR* translated) override;
    STDMETHODIMP TranslateMenu(wireHMENU menu) override;
    STDMETHODIMP TranslateDialog(INT hwndDialog, BSTR dialogName) override;
    STDMETHODIMP TranslateControl(BSTR dialogName, BSTR controlId, BSTR* text) override;
    STDMETHODIMP GetDialogCaption(BSTR dialogName, BSTR* caption) override;
    STDMETHODIMP Date2string(SYSTEMTIME* time, BSTR format, INT flags, BSTR* text) override;
    STDMETHODIMP Msg(BSTR id, BSTR* text) override;
    STDMETHODIMP TranslateDialog2(IDialogTranslator* dialog, BSTR dialogName) override;

private:
    std::unique_ptr<CTranslationManager> manager_;
};

// The object's ITranslator (a reference added), or null.
ITranslator* QueryTranslator(IUnknown* object);

// The language chain of start-up: sets the language; when that fails, shows
// "Cannot load language.\n" with the reason (caption "Pelmora", MB_ICONERROR),
// sets language to "english" and tries once more. Returns false when English
// fails as well (start-up then ends without a further message).
bool SetStartupLanguage(CTranslatorImpl& translator, std::string& language, bool keepOrder);

// The translation switches of start-up, run after the main window exists, in
// the order dump, check, update. A check that finds anything shows its report
// (caption "Pelmora", MB_ICONINFORMATION). The cache is written afterwards by
// FlushTranslationCache.
void RunTranslationSwitches(CTranslatorImpl& translator, bool dump, bool check, bool update);
