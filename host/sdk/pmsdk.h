#pragma once
// The whole support layer.
#include "BstrConv.h"
#include "CanvasPtr.h"
#include "GraphicsPtr.h"
#include "InstanceMessages.h"
#include "InterfacePtr.h"
#include "MsgFormatter.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "UndockedPanel.h"
#include "WaitCursor.h"
#include "XmlPtr.h"
