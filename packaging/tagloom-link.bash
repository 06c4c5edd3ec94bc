# bash completion for tagloom-link: its options, the values of those that take one from
# a short list (code pages, encodings, table formats, orders), folders after --site-root,
# and file names everywhere else. Written with compgen alone, so it works with or without
# the bash-completion package.

_tagloom_link() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    (( COMP_CWORD > 0 )) && prev=${COMP_WORDS[COMP_CWORD-1]}
    local IFS=$'\n'

    # The value of an option, given as the next word or after "=". Bash splits
    # "--table=x" into "--table", "=", "x" while "=" is in COMP_WORDBREAKS (the
    # default); otherwise the word is whole, and each answer carries its "--table=".
    local option=$prev prefix=
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && (( COMP_CWORD > 1 )); then
        option=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*}
        prefix=$option=
        cur=${cur#*=}
    fi
    case $option in
        --table|--output|-o)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -P "$prefix" -f -- "$cur"))
            return ;;
        --codepage)
            COMPREPLY=($(compgen -W $'874\n932\n936\n949\n950\n1250\n1251\n1252\n1253\n1254\n1255\n1256\n1257\n1258' -P "$prefix" -- "$cur"))
            return ;;
        --site-root)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -P "$prefix" -d -- "$cur"))
            return ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8' -P "$prefix" -- "$cur"))
            return ;;
        --table-format|--export-table)
            COMPREPLY=($(compgen -W $'dat\ncsv\njson' -P "$prefix" -- "$cur"))
            return ;;
        --order)
            COMPREPLY=($(compgen -W $'table\nlongest-first' -P "$prefix" -- "$cur"))
            return ;;
        --max-per-keyword|--max-per-link|--max-links|--skip|--skip-class|--anchor|--class|--rel|--target|--title|--include|--exclude|--base-url)
            return ;;
    esac

    # After "--" every word is a file.
    local i
    for (( i = 1; i < COMP_CWORD; i++ )); do
        [[ ${COMP_WORDS[i]} == -- ]] && break
    done
    if (( i == COMP_CWORD )) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W $'--table\n-o\n--output\n--in-place\n--codepage\n--encoding\n--html\n--skip\n--skip-class\n--no-default-skip\n--whole-words\n--ignore-case\n--max-per-keyword\n--max-per-link\n--max-links\n--anchor\n--class\n--rel\n--target\n--title\n--check\n-r\n--recursive\n--include\n--exclude\n--follow-symlinks\n--site-root\n--base-url\n--table-format\n--order\n--export-table\n--stats\n--list-changed\n--dry-run\n-h\n--help\n--version' -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _tagloom_link tagloom-link
