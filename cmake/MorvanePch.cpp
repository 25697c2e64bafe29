// The translation unit that compiles the shared precompiled header
// (cmake/MorvanePch.cmake); it has no code of its own.
