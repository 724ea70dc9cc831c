/* Added to GNU ld's default PE script with -T: drops the export directory section, so a DLL linked
   with -shared that exports nothing carries no export directory at all (ld would otherwise emit an
   empty one). */
SECTIONS
{
  /DISCARD/ : { *(.edata) }
}
INSERT BEFORE .edata;
