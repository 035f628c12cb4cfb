/*
 * Keeps the state of three COM services in public members that a test fills before a call and
 * reads after it. Settings holds every value as text in two maps, so a number stored by SetInt can
 * be read with GetString, while the plain and the coded value of one parameter stay apart.
 * Translator looks message texts up in its map, and AlertManager calls back into the alert before
 * ShowAlert returns. Strings handed out are new BSTRs that the caller must free.
 */
#pragma once
// Fakes of the host's services for the options, About and update tests: a
// settings store over a map, a translator with fixed message texts, and an
// alert manager that records what it was asked to show.
#include <pelmora.h>
#include <map>
#include <string>
#include <vector>
#include "BstrConv.h"
#include "pmfakecom.h"

namespace fakes {

class Settings : public pmtest::FakeDispatch<IGlobalSettings> {
public:
    // A parameter that was never set reads as 0, since operator[] adds an empty string and atoi
    // turns that into 0. Reading thus creates an entry, which matters to a test that counts keys.
    STDMETHODIMP GetInt(EGlobalParam p, int* v) override
    {
        *v = atoi(values[p].c_str());
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam p, BSTR* v) override
    {
        *v = SysAllocString(pm::AnsiToWide(values[p]).c_str());
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam p, BSTR* v) override
    {
        *v = SysAllocString(pm::AnsiToWide(coded[p]).c_str());
        return S_OK;
    }
    STDMETHODIMP SetInt(EGlobalParam p, int v) override
    {
        values[p] = std::to_string(v);
        return S_OK;
    }
    STDMETHODIMP SetString(EGlobalParam p, BSTR v) override
    {
        values[p] = pm::BstrToString(v);
        return S_OK;
    }
    STDMETHODIMP SetCodedString(EGlobalParam p, BSTR v) override
    {
        coded[p] = pm::BstrToString(v);
        return S_OK;
    }
    int Int(int p) { return atoi(values[EGlobalParam(p)].c_str()); }
    std::map<EGlobalParam, std::string> values;
    std::map<EGlobalParam, std::string> coded;  // what went through the coded calls
};

class Translator : public pmtest::FakeDispatch<ITranslator> {
public:
    STDMETHODIMP TranslateCommand(BSTR text, BSTR* out) override
    {
        *out = SysAllocString(text ? text : L"");
        return S_OK;
    }
    STDMETHODIMP TranslateMenu(wireHMENU) override { return S_OK; }
    STDMETHODIMP TranslateDialog(INT, BSTR name) override
    {
        dialogs.push_back(pm::BstrToString(name));
        return S_OK;
    }
    // Reports failure and hands out no string, so the caller has nothing to free.
    STDMETHODIMP TranslateControl(BSTR, BSTR, BSTR* out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP GetDialogCaption(BSTR name, BSTR* out) override
    {
        *out = SysAllocString(pm::AnsiToWide("[" + pm::BstrToString(name) + "]").c_str());
        return S_OK;
    }
    STDMETHODIMP Date2string(SYSTEMTIME*, BSTR, INT, BSTR* out) override
    {
        *out = SysAllocString(L"");
        return S_OK;
    }
    // An id without an entry comes back as # and the id, so a text that the test did not provide
    // stands out in a comparison.
    STDMETHODIMP Msg(BSTR id, BSTR* out) override
    {
        auto it = messages.find(pm::BstrToString(id));
        const std::string text = it == messages.end() ? "#" + pm::BstrToString(id) : it->second;
        *out = SysAllocString(pm::AnsiToWide(text).c_str());
        return S_OK;
    }
    STDMETHODIMP TranslateDialog2(IDialogTranslator*, BSTR) override { return S_OK; }
    std::map<std::string, std::string> messages;
    std::vector<std::string> dialogs;
};

class AlertManager : public pmtest::FakeDispatch<IAlertManager> {
public:
    // The click is played at once, without a window or a wait. A null alert is still counted, but
    // leaves the text, the icon and clickResult as they were.
    STDMETHODIMP ShowAlert(INT hwnd, IAlert* alert) override
    {
        owner = hwnd;
        BSTR text = nullptr;
        if (alert && SUCCEEDED(alert->GetText(&text)))
            shownText = pm::BstrToString(text);
        // SysFreeString accepts null, so this also holds when there was no alert or GetText
        // failed.
        SysFreeString(text);
        if (alert)
            alert->GetIcon(&icon);
        if (alert)
            clickResult = alert->OnClick();
        ++shown;
        return S_OK;
    }
    int shown = 0;
    INT owner = 0;
    INT icon = 0;
    HRESULT clickResult = E_FAIL;
    std::string shownText;
};

}  // namespace fakes
