// The plate library's exports are added by the engine folder; this unit keeps the target
// non-empty while the library grows.
namespace vuvived {
int libraryRevision() { return 1; }
}
