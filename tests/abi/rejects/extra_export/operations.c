/* One operation of the library LIBRARY names, <LIBRARY>_size, and with
 * EXTRA_EXPORT one more, <LIBRARY>_dump, that its page does not name. */
#define ABI_JOIN(library, name) library##name
#define ABI_OPERATION(library, name) ABI_JOIN(library, name)

int ABI_OPERATION(LIBRARY, _size)(void) {
    return 0;
}

#ifdef EXTRA_EXPORT
int ABI_OPERATION(LIBRARY, _dump)(void) {
    return 1;
}
#endif
