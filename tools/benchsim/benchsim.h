#pragma once
// The bench simulator: device models that speak the bench protocols over the wire, for
// tests. Each device model lives in its own file of this folder.
