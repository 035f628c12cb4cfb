/*
 * Shows a sample alert through the alert manager, with no mail behind it. ShowPreviewAlert creates
 * a small COM object, gives it the translator and hands it to the manager, which can read the text
 * and icon back through IAlert. Failures are logged and returned as false.
 */
#include "PreviewAlert.h"
#include <comkit/comkit.h>
#include <pmutils/Log.h>
#include <pmutils/Texts.h>
#include "BstrConv.h"
#include "ServicePtr.h"

namespace {

const int kMailAlertIcon = 59;  // seMailAlert

class CPreviewAlert : public comkit::Dispatch<IAlert> {
public:
    COMKIT_BEGIN_MAP(CPreviewAlert)
        COMKIT_INTERFACE(IAlert)
        COMKIT_INTERFACE_AS(IDispatch, IAlert)
    COMKIT_END_MAP()

    void Init(ITranslator* translator) { m_translator = translator; }

    STDMETHODIMP GetText(BSTR* text) override
    {
        if (!text)
            return E_POINTER;
        const std::string message = m_translator ? m_translator.Msg(155) : std::string();
        *text = SysAllocString(pm::AnsiToWide(message).c_str());
        // The caller owns the returned string and frees it with SysFreeString; without a
        // translator it is an empty text, not an error.
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetIcon(INT* skinItem) override
    {
        if (!skinItem)
            return E_POINTER;
        *skinItem = kMailAlertIcon;
        return S_OK;
    }
    STDMETHODIMP OnClick() override { return S_OK; }

protected:
    virtual ~CPreviewAlert() {}

private:
    pm::CTranslatorPtr m_translator;
};

}  // namespace

bool ShowPreviewAlert(HWND owner, IAlertManager* alerts, ITranslator* translator)
{
    if (!alerts) {
        PMLOG << "Preview alert not shown: no alert manager" << std::endl;
        return false;
    }
    comkit::Object<CPreviewAlert>* alert = nullptr;
    HRESULT hr = comkit::Object<CPreviewAlert>::Create(&alert);
    if (FAILED(hr)) {
        PMLOG << ErrorInfoMsg("Preview alert not made:", hr) << std::endl;
        return false;
    }
    alert->Init(translator);
    hr = alerts->ShowAlert(pm::HandleToInt(owner), alert);
    // This function's own reference is dropped whether or not ShowAlert succeeded, so hr is
    // checked only afterwards.
    alert->Release();
    if (FAILED(hr)) {
        PMLOG << ErrorInfoMsg("Preview alert not shown:", hr) << std::endl;
        return false;
    }
    return true;
}
