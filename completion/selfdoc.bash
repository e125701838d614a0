# bash completion for selfdoc (with bash-completion): the commands, the options of each, the
# targets of --target, the encodings that iconv knows for --encoding, the charsets of --charset,
# and file names.

# The encodings of `iconv --list`, in lower case as selfdoc's help writes them (latin1, cp1252).
_selfdoc_encodings()
{
    iconv --list 2>/dev/null | tr ',' '\n' | sed -e 's/^ *//' -e 's,//$,,' -e '/^$/d' |
        tr '[:upper:]' '[:lower:]'
}

_selfdoc()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-h --help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'pack info extract' -- "$cur"))
        fi
        return
    fi

    local options
    case ${words[1]} in
        pack)
            case $prev in
                --target)
                    COMPREPLY=($(compgen -W 'linux-x86_64 linux-aarch64 windows-x86_64' -- "$cur"))
                    return
                    ;;
                --encoding)
                    COMPREPLY=($(compgen -W "$(_selfdoc_encodings)" -- "$cur"))
                    return
                    ;;
                --charset)
                    COMPREPLY=($(compgen -W 'auto utf-8 cp437' -- "$cur"))
                    return
                    ;;
                -o | --output | --stub)
                    _filedir
                    return
                    ;;
                --body | --bar | --tab | --width)
                    return
                    ;;
            esac
            options='-o --output --target --body --bar --encoding --charset --tab --wrap --width
                --markdown --plain --replace --strict --stub -h --help'
            ;;
        info)
            options='-h --help'
            ;;
        extract)
            case $prev in
                -o | --output)
                    _filedir
                    return
                    ;;
            esac
            options='-o --output -h --help'
            ;;
        *)
            return
            ;;
    esac

    # An option of another command, or one that takes no value, given one after "=".
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _filedir
    fi
}
complete -F _selfdoc selfdoc
