#pragma once

// The client's own version number lives with the protocol, so the server built beside it knows it.
#include "wire/version.h"
