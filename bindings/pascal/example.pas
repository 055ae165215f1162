{ A Pascal caller: fpc -Fu<folder of redivu_syst_Kv.pas> -Fl<folder of the library> example.pas }
program example;

uses
  redivu_syst_Kv;

var
  k: Int32;
begin
  WriteLn('title: ', RedivuUtf8(stdtitre));
  k := 0;
  while stdneb(k)^ <> #0 do
  begin
    WriteLn('binary input ', k, ' (', RedivuUtf8(stdneb(k)), '): ', stdeb(k));
    Inc(k);
  end;
  WriteLn('analog input 4: ', stdead(4):0:1);
  WriteLn('binary output 1 <- 7: ', csb(1, 7));
end.
