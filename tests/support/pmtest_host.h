#pragma once
// The host's services over the staged installation, made as the start-up code
// makes them: the configuration, the global settings with its defaults, the
// "blue" skin, the translator and the command manager. For tests that link the
// host library.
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

struct HostServices {
    std::string folder, configPath;
    pm::CXmlNodePtr configRoot;
    comkit::ComPtr<CGeneralSettingsImpl> settings;
    comkit::ComPtr<CSkinsManagerImpl> skins;
    comkit::ComPtr<CTranslatorImpl> translator;
    comkit::ComPtr<CCommandManagerImpl> commands;

    // Everything over the settings folder (the skins' and translator's too).
    ::testing::AssertionResult LoadServices(const std::string& settingsFolder)
    {
        folder = settingsFolder;
        skin::SetInstallFolder(InstallDir());
        configPath = InstallDir() + "\\pelmora.xml";
        std::string error;
        if (!OpenXmlNode(configRoot.Out(), configPath, error))
            return ::testing::AssertionFailure() << error;
        if (CreateGeneralSettings(settings.ReleaseAndGetAddressOf()) != S_OK)
            return ::testing::AssertionFailure() << "no settings store";
        settings->Load(configRoot.GetNode("settings/"), nullptr);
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
