/*
 * Builds the tool's usage lines and its full help as plain strings, made afresh at each call;
 * nothing here prints, reads a file or keeps state. Help embeds Usage, so a command line added to
 * Usage appears in both texts. The lists of fields and of text-file values come from FieldHelp and
 * IniHelp, while the rest, such as key names, limits and exit statuses, is literal text that
 * nothing compares with the code it describes.
 */
#include "cfgtool/usage.h"

#include "cfgtool/fields.h"
#include "cfgtool/ini_file.h"

namespace cfgtool {

// The adjacent literals join into one before the string is made. Later lines start with seven
// spaces, the width of "usage: ", so the program names line up. The last line ends in a newline,
// which Help relies on for the blank line it puts after this text.
std::string Usage() {
    return "usage: vantorel-cfg [--file PATH] show\n"
           "       vantorel-cfg [--file PATH] [--force] set FIELD VALUE...\n"
           "       vantorel-cfg [--file PATH] reset\n"
           "       vantorel-cfg help | --version\n";
}

// Neighbouring literals merge first, then literal + Usage() gives a std::string that the rest is
// appended to; a + between two bare literals would not compile. The "\n" that follows each called
// text makes a blank line only if that text ends in a newline itself. The size 884 is written out
// three times below, so a change of the file's length has to be repeated at each.
std::string Help() {
    return "vantorel-cfg shows and changes the settings of the Vantorel plug-in by name.\n"
           "\n" +
           Usage() +
           "\n"
           "  show     every field: its value, unit, default and the window's range\n"
           "  set      changes one field; every other byte of the file stays as it was\n"
           "  reset    writes the defaults\n"
           "  help     this text (also -h, --help and /?)\n"
           "\n"
           "  --file PATH  the settings file (also --file=PATH); by default Vantorel.cfg\n"
           "               in the current folder, so run the tool in the game's folder.\n"
           "               A missing file holds the defaults.\n"
           "  --ini PATH   the text file of the settings beyond the settings file (also\n"
           "               --ini=PATH); by default Vantorel.ini beside the settings file.\n"
           "               A missing file holds the defaults; set makes it.\n"
           "  --force      also write a value outside the settings window's range, and\n"
           "               set a field of a file that holds values the game cannot use\n"
           "               or is not 884 bytes long\n"
           "\n"
           "Fields:\n" +
           FieldHelp() +
           "\n"
           "Values of Vantorel.ini (a text file: a text editor may change it too):\n" +
           IniHelp() +
           "\n"
           "Numbers take a dot for decimals and no unit (90.5, -0.05). A value outside\n"
           "the window's range is refused unless --force is given; even then a field of\n"
           "view must be more than 0 and less than 180, and a sensitivity more than 0.\n"
           "Each field is set on its own: set fov leaves fov-aim-a and fov-aim-b alone.\n"
           "\n"
           "Keys: a..z, 0..9, alt, ctrl, shift, space, tab, enter, backspace, escape,\n"
           "pause, capslock, insert, delete, home, end, pageup, pagedown, left, up,\n"
           "right, down, f1..f12, numpad0..numpad9, or a virtual-key code in decimal (two\n"
           "digits or more, without a leading zero) or in 0x hexadecimal. Commands,\n"
           "fields, keys, on and off may be written in any case.\n"
           "\n"
           "Examples:\n"
           "  vantorel-cfg set fov 90\n"
           "  vantorel-cfg set invert-mouse on\n"
           "  vantorel-cfg set chord ctrl+f\n"
           "  vantorel-cfg set foot-offset 0 0.1 0\n"
           "  vantorel-cfg set vehicle-offset 130 0 0.1 0\n"
           "  vantorel-cfg --force set fov 130\n"
           "  vantorel-cfg set head-bob 0.3\n"
           "  vantorel-cfg set horizon-lock on\n"
           "\n"
           "show marks the values the game replaces (a float that is not a number: the\n"
           "default is used), cannot use or the window cannot reach. set writes every\n"
           "other field back as it was, so it refuses a file that holds values the game\n"
           "cannot use, or is not 884 bytes long: set those fields, or reset.\n"
           "\n"
           "The settings file is binary, 884 bytes: change it with this tool or in the\n"
           "game's window, not in a text editor. A read-only settings file is locked:\n"
           "neither the game nor this tool changes it.\n"
           "\n"
           "Exit status: 0 done; 1 the file could not be read or written, or the output\n"
           "could not be written; 2 a mistake in the command. After a mistake, or when\n"
           "the file could not be written, the file is as it was.\n";
}

} // namespace cfgtool
