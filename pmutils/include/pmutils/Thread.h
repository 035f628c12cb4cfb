#pragma once
// Worker threads and the single-instance object.
#include <pmutils/export.h>
#include <windows.h>
#include <string>

// A thread object: Run is the thread body. CreateThread starts it and hands out
// the thread handle, which the caller waits on and closes. The object must live
// until the thread has ended.
class PMUTILS_API CThreadImpl {
public:
    CThreadImpl();
    virtual ~CThreadImpl();
    virtual void Run() = 0;
    // Called on the thread after Run returned (or threw); does nothing here.
    virtual void OnThreadEnd();
    // The handle of the new thread, or null when it could not be started.
    HANDLE CreateThread();
    DWORD GetThreadId() const { return m_threadId; }

private:
    static DWORD WINAPI ThreadProc(void* self);
    DWORD m_threadId;
};

// A thread object owned by its creator (a member or a local, not self-deleting):
// adds waiting for the thread it started.
template <class T>
class CStackThread : public T {
public:
    CStackThread() : m_thread(nullptr) {}
    ~CStackThread() override { Join(); }
    // Starts the thread (false when one is still held or it cannot start).
    bool Start() {
        if (m_thread) return false;
        m_thread = T::CreateThread();
        return m_thread != nullptr;
    }
    // True while the started thread runs.
    bool IsRunning() const { return m_thread && WaitForSingleObject(m_thread, 0) == WAIT_TIMEOUT; }
    // Waits for the thread (INFINITE by default) and closes its handle; false on time-out.
    bool Join(DWORD timeout = INFINITE) {
        if (!m_thread) return true;
        if (WaitForSingleObject(m_thread, timeout) != WAIT_OBJECT_0) return false;
        CloseHandle(m_thread);
        m_thread = nullptr;
        return true;
    }

private:
    HANDLE m_thread;
};

// A named object held while this lives (a mutex of the session).
class PMUTILS_API CLimitSingleInstance {
public:
    explicit CLimitSingleInstance(const std::string& name);
    ~CLimitSingleInstance();
    // True when the object existed before this one was made (another instance holds it).
    bool IsAnotherInstanceRunning() const { return m_existed; }
    // True when some process holds an object of that name.
    static bool IsHeld(const std::string& name);

private:
    CLimitSingleInstance(const CLimitSingleInstance&) = delete;
    HANDLE m_mutex;
    bool m_existed;
};
