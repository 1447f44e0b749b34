# embed_rc.cmake: writes a C++ file holding the text of a resource script as one array,
# so that the script is compiled into the library. -DIN=<script> -DOUT=<file.cpp> -DNAME=<symbol>
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from a resource script: its text.\nextern const char ${NAME}[];\nconst char ${NAME}[] = R\"vtrc(${text})vtrc\";\n")
