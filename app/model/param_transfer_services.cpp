/*
 * Holds the pointer to the installed transfer, null until one is set.
 */
#include "app/model/param_transfer_services.h"

IParamTransfer* g_pParamTransfer = nullptr;
