#pragma once

// Registers the payment manager page with its group (once).
void RegisterPayManPages();
