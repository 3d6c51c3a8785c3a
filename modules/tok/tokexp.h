// The expression compiler: a single-pass operator-precedence translator with
// an operator stack and a constant stack per expression. Operator ids are
// precedence levels (lower binds tighter, each operator has a level of its
// own); constants wait on the constant stack so that an operator whose
// operands are all constants is folded at compile time, in signed 32-bit
// arithmetic that wraps on overflow.
//
// Constant mode (TokExpConstant) emits nothing and yields the value of the
// expression; an operand that would need code is refused.
#pragma once

#include <cstdint>

#include "systypes.h"

struct TokContext;
struct TokVarDef;

// Smallest operator stack an expression may be given: the evaluator relies
// on this much room (the "$3" setting may not go below it).
constexpr std::uint16_t TOK_EXP_MIN_OPSTACK_LEN = 16;
// Smallest constant stack an expression may be given (the "$4" minimum).
constexpr std::uint16_t TOK_EXP_MIN_CONSTSTACK_LEN = 4;
// Largest length of either stack (the "$3" and "$4" maximum).
constexpr std::uint16_t TOK_EXP_MAX_STACK_LEN = 256;

// Evaluates the constant expression that starts at the next token of the
// context's line and leaves the line just behind it. The expression ends at
// the end of the line, at "]", ",", ";", ":", at a ")" that no "(" opened,
// or at a keyword that is no built-in routine. Any operand that would need
// code gives TOK_EXPRESSION_NOT_CONSTANT.
ResultCode TokExpConstant(TokContext* pCtx, std::int32_t* pnValue);

// Compiles the numeric expression that starts at the next token (code mode).
// *peVarType is the expression's simple type: KVLTYPE_EMPTY lets the first
// operand decide it, and the decided type is returned; a complex type is
// TOK_INVALID_EXPRESSION_TYPE.
ResultCode TokExpCompile(TokContext* pCtx, std::uint16_t* peVarType);
// Compiles a string expression: NEWCOMPLEX, then operands joined by "+".
ResultCode TokExpString(TokContext* pCtx);
// An expression of a complex type: STRING goes to TokExpString.
ResultCode TokExpComplex(TokContext* pCtx, std::uint16_t eVarType);
// A variable reference for an assignment target or a by-reference argument:
// the name of a known variable, with its index code written first when
// "[index]" follows; the caller writes the access itself.
ResultCode TokExpIndexedVar(TokContext* pCtx, TokVarDef* pVarDef);
