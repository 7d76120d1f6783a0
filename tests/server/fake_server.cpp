// snowtrek-server with the stand-in verifier: the HTTP tests' server.
#include "fake_verifier.h"
#include "server.h"

int main(int argc, char** argv) { return serverMain(argc, argv, fakeVerify); }
