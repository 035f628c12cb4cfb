// Worker threads and the single-instance object.
#include <pmutils/Thread.h>
#include <pmutils/Log.h>
#include <exception>

// Runs an object's Run method on its own Windows thread, and uses a named mutex to tell whether
// another instance exists. CreateThread starts ThreadProc, which calls Run and then OnThreadEnd,
// even after an exception. CLimitSingleInstance holds its mutex handle for its whole life, and
// IsHeld looks for the same name without creating it.
CThreadImpl::CThreadImpl() : m_threadId(0) {}
CThreadImpl::~CThreadImpl() {}
void CThreadImpl::OnThreadEnd() {}

DWORD WINAPI CThreadImpl::ThreadProc(void* p) {
    CThreadImpl* self = static_cast<CThreadImpl*>(p);
    try {
        self->Run();
    } catch (const std::exception& e) {
        PMLOG << "Thread " << (unsigned long)GetCurrentThreadId() << " ended by an exception: " << e.what() << logend;
    } catch (...) {
        PMLOG << "Thread " << (unsigned long)GetCurrentThreadId() << " ended by an unknown exception" << logend;
    }
    try {
        // OnThreadEnd is the last use of self, so an override may delete the object. Until then
        // the object must stay alive.
        self->OnThreadEnd();
    } catch (...) {
    }
    return 0;
}

HANDLE CThreadImpl::CreateThread() {
    DWORD id = 0;
    // Started suspended so that m_threadId is set before Run can read it. After ResumeThread only
    // the local h is used, as the thread may already have finished. The caller closes the handle.
    HANDLE h = ::CreateThread(nullptr, 0, &CThreadImpl::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!h) return nullptr;
    m_threadId = id;
    ResumeThread(h);
    return h;
}

CLimitSingleInstance::CLimitSingleInstance(const std::string& name) : m_mutex(nullptr), m_existed(false) {
    m_mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    // Read at once, before another call can change it. A valid handle with ALREADY_EXISTS, or no
    // handle with ACCESS_DENIED, both mean that the name is taken.
    DWORD err = GetLastError();
    m_existed = (m_mutex && err == ERROR_ALREADY_EXISTS) || (!m_mutex && err == ERROR_ACCESS_DENIED);
}

CLimitSingleInstance::~CLimitSingleInstance() {
    if (m_mutex) CloseHandle(m_mutex);
}

bool CLimitSingleInstance::IsHeld(const std::string& name) {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (h) {
        CloseHandle(h);
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}
