#pragma once
// The translators' tools of the command line: "dump" writes every text of the
// current language to the log, "check" reports what each language file lacks
// or has too much compared with English, "update" writes "<language>.new" files
// with all English entries in English order.
#include "Translation.h"

#include <memory>
#include <ostream>
#include <set>
#include <string>

// Reads a language file completely, keeping file order; null when it cannot be read.
std::shared_ptr<CTranslation> ReadCompleteTranslation(const std::string& path);

// The placeholder numbers of a message: n - 1 for each "%n"; "%%" is a literal
// percent; a "%" without digits gives -1.
std::set<int> CollectPlaceholders(const std::wstring& text);

// Writes every text of the language file at path to the log.
void DumpLanguageFile(const std::string& path);
// Checks every language of the folder against its "english.xml".
void CheckLanguageFiles(const std::string& languagesDir, std::ostream& report);
// Writes "<language>.new" for every language of the folder besides English.
void UpdateLanguageFiles(const std::string& languagesDir);
