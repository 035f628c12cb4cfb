// IIDs of the host-only interfaces are defined here.
#include <initguid.h>
#include "pelmora_host.h"
