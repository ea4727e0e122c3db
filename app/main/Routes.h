// The screens each way between them leads to, installed into navigation at launch.
#pragma once

void installRoutes();
