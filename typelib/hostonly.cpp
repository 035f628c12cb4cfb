// Storage of the host-only IIDs. The type library's header is included first
// (its IIDs live in the generated pelmora_i.c), so only the host's own GUIDs
// are defined here.
#include <pelmora.h>
#include <initguid.h>
#include "pelmora_host.h"
