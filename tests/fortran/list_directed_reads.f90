! Oracle for the free-format record reader: performs Fortran list-directed
! READs of record texts and prints what each target holds afterwards.
!
! Usage: list_directed_reads CASELIST
! Each line of CASELIST is "SIGNATURE FILE". SIGNATURE names the targets of
! the read, one letter each (I integer, R double precision, A text). FILE
! holds the record text. Every target starts at a known value (-7, -7.5,
! 'init') so that null values and a slash show. Output per case:
!   CASE k STATUS        (STATUS: OK, ERR or EOF)
!   I value | R value | A [text]     one line per target (OK only)
!   NEXT [line] | NEXT <EOF>         the line a further read would see (OK only)
program list_directed_reads
  implicit none
  character(len=400) :: listName, line, sig, fileName, nextLine
  integer :: ios, lio, k, j, caseNo, sp
  integer :: iv(12)
  double precision :: rv(12)
  character(len=60) :: cv(12)

  call get_command_argument(1, listName)
  open(20, file=trim(listName), status='old', action='read')
  caseNo = 0
  do
    read(20, '(A)', iostat=lio) line
    if (lio /= 0) exit
    if (len_trim(line) == 0) cycle
    caseNo = caseNo + 1
    sp = index(trim(line), ' ')
    sig = line(1:sp-1)
    fileName = adjustl(line(sp+1:))
    iv = -7
    rv = -7.5d0
    cv = 'init'
    open(10, file=trim(fileName), status='old', action='read')
    select case (trim(sig))
    case ('IIIII')
      read(10, *, iostat=ios) iv(1), iv(2), iv(3), iv(4), iv(5)
    case ('RRRRR')
      read(10, *, iostat=ios) rv(1), rv(2), rv(3), rv(4), rv(5)
    case ('AAA')
      read(10, *, iostat=ios) cv(1), cv(2), cv(3)
    case ('IIRR')
      read(10, *, iostat=ios) iv(1), iv(2), rv(3), rv(4)
    case ('IRA')
      read(10, *, iostat=ios) iv(1), rv(2), cv(3)
    case ('IRRRRRRIIII')
      read(10, *, iostat=ios) iv(1), rv(2), rv(3), rv(4), rv(5), rv(6), rv(7), iv(8), iv(9), iv(10), iv(11)
    case default
      write(*, '(A)') 'UNKNOWN SIGNATURE ' // trim(sig)
      stop 1
    end select
    if (ios > 0) then
      write(*, '(A,I0,A)') 'CASE ', caseNo, ' ERR'
    else if (ios < 0) then
      write(*, '(A,I0,A)') 'CASE ', caseNo, ' EOF'
    else
      write(*, '(A,I0,A)') 'CASE ', caseNo, ' OK'
      do j = 1, len_trim(sig)
        select case (sig(j:j))
        case ('I')
          write(*, '(A,I0)') 'I ', iv(j)
        case ('R')
          write(*, '(A,ES26.17E3)') 'R ', rv(j)
        case ('A')
          write(*, '(A)') 'A [' // trim(cv(j)) // ']'
        end select
      end do
      read(10, '(A)', iostat=k) nextLine
      if (k /= 0) then
        write(*, '(A)') 'NEXT <EOF>'
      else
        write(*, '(A)') 'NEXT [' // trim(nextLine) // ']'
      end if
    end if
    close(10)
  end do
  close(20)
end program list_directed_reads
