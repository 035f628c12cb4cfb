/*
 * Turns each ICommandTarget call into one on the native target that GetCommandTarget names at that
 * moment, wrapping the raw arguments and mapping a missing target or an answer of false to E_FAIL.
 */
#include "CommandTarget.h"

namespace pm {

STDMETHODIMP CCommandTargetChain::OnCommand(BSTR command)
{
    CCommandTargetBase* target = GetCommandTarget();
    return target && target->OnCommand(comkit::ToAnsi(command)) ? S_OK : E_FAIL;
}

STDMETHODIMP CCommandTargetChain::OnUpdateCommand(BSTR command, IUpdateUI* updateUI)
{
    CCommandTargetBase* target = GetCommandTarget();
    return target && target->OnUpdateCommand(comkit::ToAnsi(command), CUpdateUIPtr(updateUI)) ? S_OK : E_FAIL;
}

STDMETHODIMP CCommandTargetChain::OnPrivateCommand(INT commandId)
{
    CCommandTargetBase* target = GetCommandTarget();
    return target && target->OnPrivateCommand(commandId) ? S_OK : E_FAIL;
}

STDMETHODIMP CCommandTargetChain::OnUpdatePrivateCommand(INT commandId, IUpdateUI* updateUI)
{
    CCommandTargetBase* target = GetCommandTarget();
    return target && target->OnUpdatePrivateCommand(commandId, CUpdateUIPtr(updateUI)) ? S_OK : E_FAIL;
}

STDMETHODIMP CCommandTargetChain::GetPrivateCommandImage(INT commandId, INT* image)
{
    // Tested before the target lookup, so a null image gives E_POINTER even when there is no
    // native target, and the target gets a usable slot.
    if (!image)
        return E_POINTER;
    CCommandTargetBase* target = GetCommandTarget();
    return target && target->GetPrivateCommandImage(commandId, image) ? S_OK : E_FAIL;
}

}  // namespace pm
