/* The LZ peer of the comparison scripts: expands one SZDD file (the format `mscompress` writes)
 * with libmspack, in one process with buffered I/O.
 *   szdd_expand IN OUT
 * Build: cc -O2 szdd_expand.c -lmspack -o szdd_expand */
#include <mspack.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: szdd_expand IN OUT\n");
    return 2;
  }
  struct msszdd_decompressor* szdd = mspack_create_szdd_decompressor(NULL);
  if (!szdd) return 1;
  struct msszddd_header* header = szdd->open(szdd, argv[1]);
  int result = 1;
  if (header) {
    result = szdd->extract(szdd, header, argv[2]) == MSPACK_ERR_OK ? 0 : 1;
    szdd->close(szdd, header);
  } else {
    fprintf(stderr, "szdd_expand: %s is not an SZDD file\n", argv[1]);
  }
  mspack_destroy_szdd_decompressor(szdd);
  return result;
}
