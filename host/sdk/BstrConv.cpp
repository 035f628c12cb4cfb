/*
 * Forwards the text conversions to comkit and gives CTempBstr its string, allocated in the
 * constructor and freed in the destructor.
 */
#include "BstrConv.h"

namespace pm {

std::string BstrToString(BSTR s) { return comkit::ToAnsi(s); }

std::wstring BstrToWString(BSTR s) { return comkit::ToWideString(s); }

std::wstring AnsiToWide(const std::string& s) { return comkit::ToWide(s); }

std::string WideToAnsi(const std::wstring& s) { return comkit::ToAnsi(s); }

CTempBstr::CTempBstr(const std::string& s) : m_bstr(comkit::AllocBstr(s)) {}

CTempBstr::CTempBstr(const std::wstring& s) : m_bstr(comkit::AllocBstr(s)) {}

// A null pointer becomes an empty text before delegating.
CTempBstr::CTempBstr(const char* s) : CTempBstr(std::string(s ? s : "")) {}

CTempBstr::~CTempBstr() { SysFreeString(m_bstr); }

}  // namespace pm
