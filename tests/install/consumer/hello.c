/* A host built against the installed library: the version, and a server from its factory. */
#include <stdio.h>

#include <vexlarion/vexlarion.h>
#include <vexlarion/vexlarion_com.h>

int main(void) {
  IClassFactory* cf = NULL;
  IServer* server = NULL;
  double version = VEXLARION_GetVersion();
  if (version <= 0) return 1;
  if (DllGetClassObject(&CLSID_Server, &IID_IClassFactory, (void**)&cf) != VXL_S_OK) return 2;
  if (cf->lpVtbl->CreateInstance(cf, NULL, &IID_IServer, (void**)&server) != VXL_S_OK) return 3;
  server->lpVtbl->Release(server);
  cf->lpVtbl->Release(cf);
  printf("vexlarion %g\n", version);
  return 0;
}
