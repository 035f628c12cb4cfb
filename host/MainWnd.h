#pragma once
// The host object. Its window state lives in the nested CMainWnd::Impl
// (host/MainWndImpl.h); the host object owns it and hands it out through
// GetImpl().
#include <windows.h>

class CMainWnd
{
public:
    class Impl;

    // Null until Init has created the window object, and again after the
    // destructor has deleted it.
    Impl* GetImpl() const { return m_impl; }

protected:
    Impl* m_impl = nullptr;
};
