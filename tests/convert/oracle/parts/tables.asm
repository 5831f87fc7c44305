; tables.asm: a table of row addresses of the screen.
rows:   dw screen, screen+20h, screen+40h, screen+60h
        dw screen+800h, screen+1000h
rowend:
        dw rowend-rows
