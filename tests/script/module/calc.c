/* The test script module: built from the published header alone. */
#include "quelmo2_script_module.h"

/* The faulting module lists no functions of its own. */
#if !defined(CALC_FAULT)
/* Two results: the sum and the product. */
static void sum(SCRIPT_MODULE_CALL* call)
{
    const int a = call->arg_int(0);
    const int b = call->arg_int(1);
    call->return_int(a + b);
    call->return_int(a * b);
}

/* Pushes a value, then fails with its argument: the value never reaches the script. */
static void fail(SCRIPT_MODULE_CALL* call)
{
    call->return_int(1);
    call->raise_error(call->arg_text(0));
}

/* table.base plus every element of the array argument, scaled by table.scale. */
static void total(SCRIPT_MODULE_CALL* call)
{
    double sum = call->arg_field_int(0, "base");
    const int length = call->arg_length(1);
    for (int i = 0; i < length; ++i) {
        sum += call->arg_element_double(1, i);
    }
    call->return_double(sum * call->arg_field_double(0, "scale"));
    call->return_text(call->arg_field_text(0, "name"));
}

static SCRIPT_MODULE_FUNCTION functions[] = {
    {u"sum", sum},
    {u"fail", fail},
    {u"total", total},
    {0, 0},
};
#endif

#if defined(CALC_FAULT)
/* A function list at an address nothing maps: reading it faults. */
static SCRIPT_MODULE_TABLE table = {u"壊れた表", (SCRIPT_MODULE_FUNCTION*)16};
#elif defined(CALC_NO_INFORMATION)
static SCRIPT_MODULE_TABLE table = {u"", functions};
#else
static SCRIPT_MODULE_TABLE table = {u"計算モジュール", functions};
#endif

#ifndef CALC_NO_TABLE
SCRIPT_MODULE_TABLE* GetScriptModuleTable(void)
{
    return &table;
}
#else
SCRIPT_MODULE_TABLE* OtherTable(void)
{
    return &table;
}
#endif
