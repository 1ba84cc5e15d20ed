// The subject and document registers: their catalogue numbers (3, 5 to 12),
// and the function that adds them to the register catalogue.
#pragma once

#include "framework/catalogue.h"

namespace Reg {
inline constexpr RegisterId Subject{3};    // TfSubject
inline constexpr RegisterId PrUstDoc{5};   // TfPrUstDoc, title documents
inline constexpr RegisterId PrUdDoc{6};    // TfPrUdDoc, certifying documents
inline constexpr RegisterId PrUstOrg{7};   // TfPrUstOrg
inline constexpr RegisterId PrUstType{8};  // TfPrUstType
inline constexpr RegisterId PrUdType{9};   // TfPrUdType
inline constexpr RegisterId PrUdOrg{10};   // TfPrUdOrg
inline constexpr RegisterId UdDoc{11};     // TfUdDoc, identity documents of a subject
inline constexpr RegisterId UdDocOrg{12};  // TfUdDocOrg
} // namespace Reg

void registerSubjectRegisters();
