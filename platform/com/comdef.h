// comdef.h: the COM stand-in in one include: HRESULTs, BSTR and VARIANT, the base interfaces,
// the run time and running-object table, and the compiler's COM support classes (_bstr_t,
// _variant_t, _com_ptr_t, _com_error).
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/comerror.h"
#include "platform/com/comptr.h"
#include "platform/com/comutil.h"
#include "platform/com/hresult.h"
#include "platform/com/interfaces.h"
#include "platform/com/rot.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
