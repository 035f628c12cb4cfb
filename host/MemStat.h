#pragma once
// The memory report: the loaded modules, the heaps and every committed region
// of the address space with its type, protection and owner, and the totals. It
// is written as a new text file "pelmora<N>.memstat" in the temporary folder
// (Shift with the bar's "close" or "exit" command).
//
//   std::string file = DumpMemoryStatistics();   // empty when no file could be made
//
// CMemStat builds the lines from plain figures, so the format can be checked
// on figures chosen by a test; DumpModulesAndHeaps and DumpVirtualMemory feed
// it with the process's own.
#include <windows.h>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace memstat {

// folder (a "\" added when missing) + "pelmora" + n + ".memstat".
std::string MakeMemStatFileName(const std::string& folder, int n);
// The first number from 1 whose report file does not exist in the folder.
int NextMemStatNumber(const std::string& folder);
// Lower-case hexadecimal in 8 digits ("0000f000").
std::string Hex8(uint32_t value);
// A pointer as the report prints it: 8 upper-case hexadecimal digits ("0040F000").
std::string Ptr8(uint32_t value);
// The label of a region's protection (guard and no-cache bits ignored); empty for
// a protection without one.
std::string ProtectionLabel(DWORD protect);
// part as a whole percentage of total, in 64 bits; 0 when total is 0.
unsigned Percent(uint32_t part, uint32_t total);

}  // namespace memstat

class CMemStat {
public:
    struct Module {
        uint32_t base = 0;
        uint32_t size = 0;
        std::string name;
        std::string path;
    };

    // Places the two probes: a byte from the C run-time and a BSTR.
    CMemStat();
    ~CMemStat();
    CMemStat(const CMemStat&) = delete;
    CMemStat& operator=(const CMemStat&) = delete;

    // The module and heap section, then the virtual-memory section, of this process.
    void DumpModulesAndHeaps(std::string& out);
    void DumpVirtualMemory(std::string& out);

    // The lines, from given figures. Each also keeps what the later lines need.
    std::string ModuleLine(const Module& module);           // enters the module map
    std::string ModuleCountLine() const;                    // "Adresses: N" and an empty line
    std::string HeapLine(uint32_t lowest, uint32_t highestEnd, uint32_t usedBytes, bool isDefault);
    std::string HeapSummary() const;
    static std::string VirtualMemoryHeader();
    std::string DumpRegion(const MEMORY_BASIC_INFORMATION& region);  // empty unless committed
    std::string Summary() const;                                     // legend and totals

    // The module whose range holds the address, "? " when none.
    std::string FindModule(uint32_t address) const;

    uint32_t CrtProbe() const { return m_crtProbe; }
    uint32_t BstrProbe() const { return m_bstrProbe; }
    // Tests place the probes where their figures need them.
    void SetProbes(uint32_t crt, uint32_t bstr)
    {
        m_crtProbe = crt;
        m_bstrProbe = bstr;
    }

private:
    uint32_t m_total = 0;
    uint32_t m_image = 0;
    uint32_t m_mapped = 0;
    uint32_t m_private = 0;
    uint32_t m_heap = 0;
    uint32_t m_heapKilobytes = 0;
    std::map<uint32_t, Module> m_modules;
    std::set<uint32_t> m_heaps;
    char* m_crtBlock = nullptr;
    BSTR m_bstr = nullptr;
    uint32_t m_crtProbe = 0;
    uint32_t m_bstrProbe = 0;
};

// Writes a report into a new file of the folder (the temporary folder when
// empty); the file's path, or empty when none could be created.
std::string DumpMemoryStatistics(const std::string& folder = std::string());
