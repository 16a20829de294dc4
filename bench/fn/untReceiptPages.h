#pragma once
// The receipt pages of FFD 1.0: registration in the program's page groups.

void RegisterReceiptPages();
