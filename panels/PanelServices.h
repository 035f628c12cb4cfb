#pragma once
// The host services a group panel keeps from its creation on: the global
// settings, the command manager, the skin manager and the translator (each
// null when the host has none to give).
#include <pelmora.h>
#include <pmutils/Menu.h>
#include "ServicePtr.h"
#include "SkinPtr.h"

struct CPanelServices {
    explicit CPanelServices(IPelmora* pelmora)
    {
        if (!pelmora)
            return;
        IGlobalSettings* s = nullptr;
        if (SUCCEEDED(pelmora->GetGlobalSettings(&s)) && s)
            settings = pm::CGlobalSettingsPtr::Adopt(s);
        ICommandManager* c = nullptr;
        if (SUCCEEDED(pelmora->GetCommandManager(&c)) && c)
            commands = pm::CCommandManagerPtr::Adopt(c);
        ISkinManager* k = nullptr;
        if (SUCCEEDED(pelmora->GetSkinManager(&k)) && k)
            skins = pm::CSkinManagerPtr::Adopt(k);
        ITranslator* t = nullptr;
        if (SUCCEEDED(pelmora->GetTranslator(&t)) && t)
            translator = pm::CTranslatorPtr::Adopt(t);
    }
    pm::CGlobalSettingsPtr settings;
    pm::CCommandManagerPtr commands;
    pm::CSkinManagerPtr skins;
    pm::CTranslatorPtr translator;
};

// The command manager's images (16 x 15 each) for a menu painter; none
// without a command manager.
inline void AddCommandImages(const pm::CCommandManagerPtr& commands, CMenuPainter& painter)
{
    if (!commands)
        return;
    if (HBITMAP strip = commands.GetImages()) {
        painter.AddBitmap(strip, 16, 15);
        DeleteObject(strip);
    }
}
