// The panels manager's class registry and the guarded creation of panels.
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Texts.h>
#include <exception>
#include "CanvasPtr.h"
#include "MsgFormatter.h"
#include "NewPanelDlg.h"
#include "PanelIcons.h"
#include "PanelsManager.h"
#include "ServicePtr.h"

namespace {

// A file type without its leading dot, if it was given one.
std::string BareFileType(const std::string& type)
{
    // Strips one dot at most: ".txt" becomes "txt", "..txt" becomes ".txt", and "." becomes empty.
    return !type.empty() && type[0] == '.' ? type.substr(1) : type;
}

// The ";"-separated file types; an empty list gives none, so a file without
// extension never matches.
std::vector<std::string> SplitFileTypes(const std::string& files)
{
    std::vector<std::string> types;
    // Empty parts and lone dots are dropped: "txt;.log;;." gives "txt" and "log".
    for (const std::string& part : split(files, ';'))
        if (!BareFileType(part).empty()) types.push_back(BareFileType(part));
    return types;
}

const char* OutcomeText(ECreateOutcome outcome)
{
    switch (outcome) {
    case kRefused: return "refused";
    case kClassMissing: return "class not registered";
    case kPluginDisabled: return "plug-in disabled";
    case kFailed: return "creation failed";
    default: return "created";
    }
}

}  // namespace

// Appends a class record; its position in m_classes is the index that GetPanelClass takes and the
// priority that FindClassForFile follows. Names are compared without case, and a duplicate is
// turned down before any icon is added to the shared image list.
bool CPanelsManager::RegisterPanelClass(const std::string& className, const std::string& caption,
                                        const std::string& description, HIMAGELIST imageList, const std::string& icon,
                                        const std::string& category, const std::string& categoryIcon,
                                        const std::string& files, const std::string& canvas, int flags,
                                        int pluginCookie)
{
    if (FindClass(className)) return false;  // the first registration wins
    auto record = std::make_shared<CCreator>();
    record->className = className;
    record->caption = caption;
    record->description = description;
    record->category = category;
    record->files = SplitFileTypes(files);
    record->canvas = canvas;
    record->flags = flags;
    record->pluginCookie = pluginCookie;
    // Both specs are read against the same imageList. What is kept is an index into m_images, or
    // -1 for no icon.
    record->categoryIcon = AddIcon(categoryIcon, imageList);
    record->icon = AddIcon(icon, imageList);
    m_classes.push_back(record);
    return true;
}

// Copies one image into m_images and returns its new index, or -1. With an imageList, spec is a
// decimal index into that list: for a list of 3 images "2" is taken, while "3" and "x" give -1.
// Without one, spec is tried as an icon first and as a bitmap second.
int CPanelsManager::AddIcon(const std::string& spec, HIMAGELIST imageList)
{
    if (!m_images) return -1;
    if (imageList) {
        bool ok = false;
        int index = cpp::atoi(spec, ok);
        if (!ok || index < 0 || index >= ImageList_GetImageCount(imageList)) return -1;
        HICON icon = ImageList_GetIcon(imageList, index, ILD_TRANSPARENT);
        if (!icon) return -1;
        // Index -1 appends instead of replacing. The image list takes a copy, so the icon is
        // destroyed here whether or not adding worked.
        int added = ImageList_ReplaceIcon(m_images, -1, icon);
        DestroyIcon(icon);
        return added;
    }
    if (HICON icon = LoadIconFromSpec(spec)) {
        int added = ImageList_ReplaceIcon(m_images, -1, icon);
        DestroyIcon(icon);
        return added;
    }
    if (HBITMAP bitmap = LoadBitmapFromSpec(spec)) {
        // Pure green pixels become transparent. A bitmap wider than one image adds several, and
        // the index of the first is returned.
        int added = ImageList_AddMasked(m_images, bitmap, RGB(0, 255, 0));
        DeleteObject(bitmap);
        return added;
    }
    return -1;
}

std::shared_ptr<CCreator> CPanelsManager::FindClass(const std::string& className) const
{
    for (const auto& c : m_classes)
        if (EqualNoCase(c->className, className)) return c;
    return std::shared_ptr<CCreator>();
}

// An unregistered class is shown by its class name, so callers get a text to display either way.
std::string CPanelsManager::GetClassCaption(const std::string& className) const
{
    std::shared_ptr<CCreator> c = FindClass(className);
    return c ? c->caption : className;
}

// The pointer is borrowed from the record in m_classes and must not be deleted by the caller; an
// index out of range gives null.
const CPanelClassInfo* CPanelsManager::GetPanelClass(int index) const
{
    if (index < 0 || index >= int(m_classes.size())) return nullptr;
    return m_classes[index].get();
}

// The first registered class that lists the type wins. Dot and case do not matter: ".LOG" finds a
// class registered for "log". An empty type, or just a dot, finds none.
std::string CPanelsManager::FindClassForFile(const std::string& fileType) const
{
    const std::string wanted = BareFileType(fileType);
    if (wanted.empty()) return std::string();
    for (const auto& c : m_classes)
        for (const std::string& type : c->files)
            if (EqualNoCase(type, wanted)) return c->className;
    return std::string();
}

// ------------------------------------------------------------------ creation

CPanelWrapperPtr CPanelsManager::CreatePanelEx(HWND owner, IPelmora* pelmora, IPanelParent* parent,
                                               const std::string& className, IXmlNode* settingsRoot,
                                               IXmlNode* panelNode, ECreateOutcome* outcome)
{
    // Starts as kFailed, which is also the outcome when the record's plug-in cannot be found: no
    // branch below changes it then.
    ECreateOutcome result = kFailed;
    CPanelWrapperPtr wrapper;
    // A class being created already (a group inside a group of the same class)
    // is in the marker for that reason: it is neither asked about again nor
    // taken out of the marker before the outer creation ends.
    const bool nested = m_creating.count(className) != 0;
    if (!nested && !ConfirmCreate(owner, className)) {
        result = kRefused;
    } else {
        m_creating.insert(className);
        // The class is marked before any of its plug-in's creation code runs and unmarked only
        // afterwards, so a process that dies in between never reaches the removal.
        AddToCrashList(className);
        std::shared_ptr<CCreator> record = FindClass(className);
        if (!record) {
            result = kClassMissing;
        } else {
            // Unsigned subtraction keeps the elapsed time right when the tick counter wraps: from
            // 0xFFFFFFF0 to 0x10 is 32 ms.
            const DWORD start = GetTickCount();
            PMLOG << ">>> Create panel " << className << ">>>" << std::endl;
            CPluginWrapperPtr plugin = GetPlugin(record->pluginCookie);
            if (plugin && !plugin->IsEnabled()) {
                result = kPluginDisabled;
            } else if (plugin) {
                wrapper = CreateProper(*record, *plugin, owner, pelmora, parent, settingsRoot, panelNode);
                result = wrapper ? kCreated : kFailed;
                PMLOG << "<<< Panel " << className << " created in " << static_cast<unsigned long>(GetTickCount() - start)
                      << " ms<<<" << std::endl;
            }
        }
        // Erasing through find takes out a single entry. A nested creation must leave the outer
        // one's entry in place, since the outer call looks it up here too; this relies on
        // m_creating holding one entry per running creation.
        m_creating.erase(m_creating.find(className));
        if (!nested) RemoveFromCrashList(className);
    }
    if (result != kCreated)
        PMLOG << "Panel " << className << " not created: " << OutcomeText(result) << std::endl;
    if (outcome) *outcome = result;
    return wrapper;
}

CPanelWrapperPtr CPanelsManager::CreatePanel(HWND owner, IPelmora* pelmora, IPanelParent* parent,
                                             const std::string& className)
{
    return CreatePanelEx(owner, pelmora, parent, className, nullptr, nullptr);
}

CPanelWrapperPtr CPanelsManager::NewPanel(HWND owner, IPelmora* pelmora, IPanelParent* parent)
{
    std::string chosen;
    // A cancelled dialog returns an empty pointer before CreatePanelEx is reached, so no outcome
    // is logged.
    if (!RunNewPanelDialog(owner, pelmora, *this, chosen)) return CPanelWrapperPtr();
    return CreatePanelEx(owner, pelmora, parent, chosen, nullptr, nullptr);
}

// Builds the panel in steps, each needing the one before: descriptor, wrapper, creator, panel
// object, optional canvas, panel window interface, IPanel::Create, window check. A failing step
// returns an empty pointer, which drops the local reference to the half-built wrapper. Most
// failures go through ReportCreateError; those of the canvas and the window interface are only
// logged.
CPanelWrapperPtr CPanelsManager::CreateProper(CCreator& record, CPluginWrapper& plugin, HWND owner, IPelmora* pelmora,
                                              IPanelParent* parent, IXmlNode* settingsRoot, IXmlNode* panelNode)
{
    const std::string& className = record.className;
    pm::CXmlNodePtr root = plugin.GetRoot();
    if (!root) {
        ReportCreateError(plugin, owner, className, "Cannot load PMPLUGIN file.");
        return CPanelWrapperPtr();
    }
    pm::CXmlNodePtr defaults = DescriptorClassDefaults(root, className);
    // The wrapper and IPanel::Create below get the same cookie, so both sides know the panel by
    // one number.
    const int cookie = NextCookie();
    auto wrapper = std::make_shared<CPanelWrapper>(plugin.GetPath(), className, record.flags, cookie, defaults.get(),
                                                   panelNode);
    comkit::ComPtr<IPanelCreator> creator;
    // Attach takes over the reference that GetPanelCreator returns, without adding another.
    creator.Attach(record.GetPanelCreator(pelmora, plugin));
    if (!creator) {
        ReportCreateError(plugin, owner, className, "IPanelCreator interface is not implemented.");
        return CPanelWrapperPtr();
    }
    BSTR name = comkit::AllocBstr(className);
    // This value stands if the call throws, so an exception ends in the same failure branch as an
    // error code. The catch does not leave the function, so the name is freed on both paths.
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = creator->CreatePanel(wrapper->PanelSlot(), name);
    } catch (...) {
        PMLOG << "IPanelCreator::CreatePanel of " << className << " threw an exception" << std::endl;
    }
    SysFreeString(name);
    // A success code without a panel object is a failure too, and is reported as E_POINTER.
    if (FAILED(hr) || !wrapper->GetPanel()) {
        ReportCreateError(plugin, owner, className,
                          ErrorInfoMsg("IPanelCreator::CreatePanel returned:", FAILED(hr) ? hr : E_POINTER));
        return CPanelWrapperPtr();
    }
    if (!record.canvas.empty()) {
        try {
            pm::CXmlNodePtr description = DescriptorCanvas(root, record.canvas);
            pm::CControlFactoryPtr factory = pelmora ? pm::CPelmoraPtr(pelmora).GetControlFactory()
                                                     : pm::CControlFactoryPtr();
            // A missing program object, factory or control does not stop here: canvas simply stays
            // null and the check after the try block ends the creation.
            pm::CControlPtr control = factory ? factory.CreateControl("canvas", description, nullptr) : pm::CControlPtr();
            comkit::ComPtr<ICanvas> canvas;
            if (control) control->QueryInterface(__uuidof(ICanvas), reinterpret_cast<void**>(canvas.GetAddressOf()));
            wrapper->SetCanvas(canvas.Get());
        } catch (const std::exception& e) {
            PMLOG << e.what() << std::endl;
            return CPanelWrapperPtr();
        }
        if (!wrapper->GetCanvas()) {
            PMLOG << "The canvas " << record.canvas << " of the panel class " << className << " cannot be built"
                  << std::endl;
            return CPanelWrapperPtr();
        }
    }
    if (!wrapper->QueryPanelWindow()) {
        PMLOG << "The panel class " << className << " has no panel window" << std::endl;
        return CPanelWrapperPtr();
    }
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(wrapper->GetConfig());
    // Holds back drawing in the owner while the panel builds its windows. Only one window can be
    // locked at a time, so the unlock below has to run on every path; that is why all exceptions
    // are caught in between.
    LockWindowUpdate(owner);
    try {
        // The interface takes the owner as a 32-bit INT; window handles have no more significant
        // bits than that, even in a 64-bit process.
        hr = wrapper->GetPanel()->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(owner)), pelmora, parent,
                                         config.Get(), wrapper->GetCanvas(), root.get(), defaults.get(), settingsRoot,
                                         panelNode, cookie);
    } catch (...) {
        hr = E_UNEXPECTED;
        PMLOG << "IPanel::Create of " << className << " threw an exception" << std::endl;
    }
    LockWindowUpdate(nullptr);
    // Has to precede the FAILED test, which E_FAIL would also meet and which would then show the
    // message box.
    if (hr == E_FAIL) return CPanelWrapperPtr();  // the panel refused silently
    if (FAILED(hr)) {
        ReportCreateError(plugin, owner, className, ErrorInfoMsg("IPanel::Create returned:", hr));
        return CPanelWrapperPtr();
    }
    wrapper->ApplyPolicies();
    HWND window = wrapper->GetHwnd();
    if (!IsWindow(window)) {
        ReportCreateError(plugin, owner, className, "Panel window handle is invalid.");
        return CPanelWrapperPtr();
    }
    // The panel is handed over hidden; showing it is left to the caller.
    ShowWindow(window, SW_HIDE);
    return wrapper;
}

// Logs first, then asks whether to disable the plug-in. After Yes, further creations of its
// classes end as kPluginDisabled while it stays disabled. The question is put while the class is
// still in m_creating, as CreatePanelEx has not finished yet.
void CPanelsManager::ReportCreateError(CPluginWrapper& plugin, HWND owner, const std::string& className,
                                       const std::string& text)
{
    PMLOG << "<<<Cannot create panel " << className << " " << text << "<<<" << std::endl;
    pm::CMsgFormatter message(Msg(22));
    message << className << text;
    pm::CMsgFormatter question(Msg(374));
    question << plugin.GetName();
    if (ShowMessageBox(owner, message.Str() + "\n\n" + question.Str(), "Pelmora", MB_YESNO | MB_ICONERROR) == IDYES)
        plugin.SetEnabled(false);
}
