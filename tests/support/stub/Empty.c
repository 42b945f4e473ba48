/* A library that defines nothing anyone calls. */
int vx_stub_library;
