#pragma once
// The managers a main window is made with, as the start-up makes them, over the
// staged installation folder (for tests that link the host).
#include <gtest/gtest.h>
#include <string>
#include "CommandManager.h"
#include "GeneralSettings.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "TranslatorImpl.h"
#include "XmlNode.h"
#include "pmtest.h"

namespace pmtest {

struct BarServices {
    std::string configPath;
    pm::CXmlNodePtr configRoot;
    comkit::ComPtr<CGeneralSettingsImpl> settings;
    comkit::ComPtr<CSkinsManagerImpl> skins;
    comkit::ComPtr<CTranslatorImpl> translator;
    comkit::ComPtr<CCommandManagerImpl> commands;

    // The configuration's settings without tray icon on the first monitor, the
    // skin "blue", the installation's languages and commands; folder is the
    // settings folder.
    ::testing::AssertionResult Make(const std::string& folder)
    {
        skin::SetInstallFolder(InstallDir());
        configPath = InstallDir() + "\\pelmora.xml";
        std::string error;
        if (!OpenXmlNode(configRoot.Out(), configPath, error))
            return ::testing::AssertionFailure() << error;
        if (CreateGeneralSettings(settings.ReleaseAndGetAddressOf()) != S_OK)
            return ::testing::AssertionFailure() << "no settings";
        settings->Load(configRoot.GetNode("settings/"), nullptr);
        settings->SetInt(TRAY_ICON, 0);
        settings->SetInt(MONITOR, -1);
        if (CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()) != S_OK)
            return ::testing::AssertionFailure() << "no skin manager";
        skins->Init(settings.Get(), folder);
        if (!skins->SetSkin("blue", error))
            return ::testing::AssertionFailure() << error;
        if (CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf()) != S_OK)
            return ::testing::AssertionFailure() << "no translator";
        translator->Init(folder, InstallDir() + "\\languages");
        commands.Attach(CCommandManagerImpl::Create());
        if (!commands)
            return ::testing::AssertionFailure() << "no command manager";
        commands->Load(configPath, configRoot, nullptr);
        return ::testing::AssertionSuccess();
    }
};

}  // namespace pmtest
